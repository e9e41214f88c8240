// The persons of `lica` as the window edits them: the query `MyQuery1` with its
// cached updates, and the rules for opening, adding, deleting, settling and
// saving records. It tells one observer (the views' model) what changed.
#pragma once

#include <baza_data/connection.h>
#include <baza_data/own_text.h>
#include <baza_data/query.h>

#include <string>
#include <vector>

namespace personsedit {

// The six columns the window shows, in grid order.
struct PersonsColumn {
    const char* field;
    const char* title;
    int width;
};
const std::vector<PersonsColumn>& personsColumns();
// Index of the masked column.
constexpr int kPasswordColumn = 4;

// The given names of the list's connection and query.
extern const char* const kConnectionName;
extern const char* const kQueryName;

// How long a statement of the editor waits for a table or row that another
// session holds before the save ends with the holders named.
constexpr int kLockWaitSeconds = 5;

// The save's refusal of a change to a person that another user has changed
// or deleted since the list was read.
baza::OwnText changedElsewhereMessage();
// What the operator can do then, naming the menu commands as the menu has them.
baza::OwnText changedElsewhereAdvice();
// A person's name as a refusal shows it: first name and surname as the window
// showed them.
std::string personName(const std::string& firstName, const std::string& surname);
// A refusal of one person's change: the reason (the server's message, for
// instance), then a line with the person's name, then any further lines.
baza::OwnText refusalText(const baza::OwnText& reason, const std::string& person,
                          const baza::OwnText& more = {});
// The refusal of a change to a person changed elsewhere, as the operator sees it.
baza::OwnText changedElsewhereText(const std::string& firstName, const std::string& surname);
// The save ended by a wait for a lock: why, and then the sessions on `baza`
// besides this one (lines from baza::describe) and what to do, which depends
// on whether changes are still pending.
baza::OwnText lockWaitReason();
baza::OwnText lockWaitDetails(const std::vector<std::string>& sessions, bool changesPending);
// A change sent on a lost connection that the table does not show as written
// or not: why (a baza::UncertainWriteError::Reason), under which key the new
// person was sent; then what the operator can do.
baza::OwnText uncertainText(int reason, const std::string& key);
baza::OwnText uncertainAdvice();

// What the list tells the views as it changes.
class PersonsListObserver {
  public:
    virtual ~PersonsListObserver() = default;
    // Before a record is settled: controls holding text not yet taken into the
    // record write it now.
    virtual void writePendingText() = 0;
    // Around a change that may add or remove any rows (also when it fails).
    virtual void rowsAboutToChange() = 0;
    virtual void rowsChanged() = 0;
    // Around the drop of one row (an untouched new record).
    virtual void rowAboutToBeDropped(int row) = 0;
    virtual void rowDropped() = 0;
    // The values of a row changed.
    virtual void rowValuesChanged(int row) = 0;
    // The current record, or its state, changed.
    virtual void currentRecordMoved() = 0;
};

class PersonsList {
  public:
    using State = baza::Query::State;

    explicit PersonsList(
        baza::ConnectionSettings settings = baza::ConnectionSettings::fromEnvironment());
    ~PersonsList();
    PersonsList(const PersonsList&) = delete;
    PersonsList& operator=(const PersonsList&) = delete;

    // One observer at a time; nullptr for none.
    void setObserver(PersonsListObserver* observer);

    bool isOpen() const { return query_.isOpen(); }
    State state() const { return query_.state(); }
    int rowCount() const { return isOpen() ? query_.rowCount() : 0; }
    int currentRow() const { return isOpen() ? query_.recNo() : -1; }
    // The value of a column (index into personsColumns()) in a row.
    baza::Value value(int row, int column) const;

    // Opening step: connect, open the list, start a new record at its end.
    void openAndStartNew();
    // "нов корисник": settle the pending record, start a new one at the end.
    void newPerson();
    // "бриши": discard a new record, or delete the current row into the cache.
    void deleteCurrent();
    // "запиши": write every cached change, then read the list anew. A lost
    // connection (a server restarted since) connects again first.
    void save();
    // Reads the list anew; the current row stays current where it still exists.
    void refresh();
    // The changes that a refresh or closing the window would discard (text
    // typed into a control and not yet taken into the record included).
    size_t unsavedChanges();
    // Whether the current row is the person whose change the last save refused.
    bool currentIsRefused() const;
    // What cancelRecord() drops on the current record: the record being
    // inserted or edited; else, on the refused person, that person's change.
    enum class DroppableChange { None, Record, RefusedChange };
    DroppableChange droppableChange() const;
    // Reads the current person anew from the server and drops that person's
    // pending change alone; a person deleted on the server leaves the list.
    void rereadCurrent();

    // Grid commands.
    void appendRecord() { newPerson(); }
    void insertRecord();
    void editRecord();
    void postRecord();
    // Drops the current record's pending edit; on the refused person without
    // one, that person's change (the others stay pending).
    void cancelRecord();
    // Deletes the given rows (a new record among them is only discarded).
    void deleteRows(std::vector<int> rows);
    // Moving to another row settles the current record first.
    void moveTo(int row);
    // The focus left the grid: an untouched new record is dropped.
    void dropUntouchedNewRecord();

    // Typing: puts the current record into edit state (an empty list gets a
    // new record, as typing into an empty list does).
    void beginEdit();
    // A field's text taken into the current record; unchanged text (an empty
    // text over NULL included) leaves the record untouched.
    void setFieldText(int row, int column, const std::string& text);

  private:
    // A new record that nothing was typed into: never kept, dropped on leaving it.
    bool currentIsUntouchedNew() const;
    int fieldIndex(int column) const;
    // The save's error as the operator reads it; the person whose change it
    // refuses becomes current.
    [[noreturn]] void raiseSaveError(const baza::DbError& error);
    std::vector<std::string> otherSessionsOnBaza();
    template <class Change> void restructure(Change&& change);
    PersonsListObserver& observer() const;

    baza::Connection connection_; // kConnectionName
    baza::Query query_;           // kQueryName, the persons list
    PersonsListObserver* observer_ = nullptr;
};

} // namespace personsedit
