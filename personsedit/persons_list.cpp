/*
 * Runs the editing session over the table lica: edits stay cached in query_ until save() writes
 * them and reads the list anew. Operations that may add or remove rows go through restructure(),
 * which first lets the controls hand in their text and then brackets the work with the observer's
 * reset calls. Moves and field changes on a single record use the narrower observer calls. Errors
 * from writing pass through raiseSaveError(), which makes the refused person current and builds
 * the operator's text from the message functions. The operations share one current row and record
 * state, so a row number holds only until the next drop, delete or re-read.
 */
#include "persons_list.h"

#include "persons_grid.h"

#include <baza_data/server_sessions.h>

#include <algorithm>
#include <chrono>

namespace personsedit {

namespace {

// Stands in when no view follows the list.
class NoObserver : public PersonsListObserver {
    void writePendingText() override {}
    void rowsAboutToChange() override {}
    void rowsChanged() override {}
    void rowAboutToBeDropped(int) override {}
    void rowDropped() override {}
    void rowValuesChanged(int) override {}
    void currentRecordMoved() override {}
};

} // namespace

// The position in this list is the column number used across the editor: by the model, the edit
// fields and the column arguments of PersonsList. kPasswordColumn (4) must keep pointing at
// password, and raiseSaveError() reads columns 0, 1 and 3 by number, so moving an entry means
// changing those places too.
const std::vector<PersonsColumn>& personsColumns() {
    static const std::vector<PersonsColumn> columns = {
        {"ime", "име", 100},      {"prezime", "презиме", 150}, {"mb", "ЕМБГ", 100},
        {"user", "корисник", 90}, {"password", "лозинка", 90}, {"status", "статус", 90},
    };
    return columns;
}

const char* const kConnectionName = "MyConnection1";
const char* const kQueryName = "MyQuery1";

namespace {

// The commands the texts name, as the window words them.
std::string rereadCommand() {
    return PersonsGrid::rereadPersonCaption().toStdString();
}
const char* const kDiscardCommand = "Discard changes";
const char* const kRefreshCommand = "Refresh";
// The save button gets the same word as a literal in PersonsWindow::buildControls(); the two must
// change together, or the advice would name a button the operator cannot find.
const char* const kSaveCaption = "запиши";

} // namespace

baza::OwnText changedElsewhereMessage() {
    return baza::translate("personsedit", "The person was changed by another user.");
}

baza::OwnText changedElsewhereAdvice() {
    return baza::translate("personsedit",
                           "To see what the other user saved, choose “%1” in the grid's menu; "
                           "to keep their version without looking, choose “%2”. The other "
                           "changes stay, and “%3” writes them. “%4” discards every unsaved "
                           "change.")
        .arg(rereadCommand())
        .arg(kDiscardCommand)
        .arg(kSaveCaption)
        .arg(kRefreshCommand);
}

// The space goes in only between two non-empty parts, so an empty first name with the surname "X"
// gives "X" with no leading space. Two empty parts give an empty string, which raiseSaveError()
// takes as the sign to fall back on the user name.
std::string personName(const std::string& firstName, const std::string& surname) {
    std::string name = firstName;
    if (!name.empty() && !surname.empty())
        name += ' ';
    return name + surname;
}

// Puts each part on a line of its own and leaves out the empty ones together with their line
// break: reason, "" and more give two lines, and reason alone stays a single line.
baza::OwnText refusalText(const baza::OwnText& reason, const std::string& person,
                          const baza::OwnText& more) {
    baza::OwnText text = reason;
    if (!person.empty())
        text += "\n" + person;
    if (!more.shown().empty()) {
        text += "\n";
        text += more;
    }
    return text;
}

baza::OwnText changedElsewhereText(const std::string& firstName, const std::string& surname) {
    return refusalText(changedElsewhereMessage(), personName(firstName, surname),
                       changedElsewhereAdvice());
}

baza::OwnText lockWaitReason() {
    return baza::translate("personsedit",
                           "Another session has held the table lica for more than %1 s, so the "
                           "save stopped.")
        .arg(kLockWaitSeconds);
}

// The flag changesPending tells how far the save came. raiseSaveError() passes true when a
// person's change was refused, and false when the lock wait hit no particular row; the closing
// sentence must then promise different things.
baza::OwnText lockWaitDetails(const std::vector<std::string>& sessions, bool changesPending) {
    baza::OwnText text;
    if (sessions.empty()) {
        text += baza::translate("personsedit", "This account sees no other session on baza.");
    } else {
        text += baza::translate("personsedit", "Sessions on baza:");
        for (const std::string& session : sessions)
            text += "\n  " + session;
    }
    text += "\n";
    text +=
        changesPending
            ? baza::translate("personsedit", "No unsaved change is lost; once the session frees "
                                             "the table, press “%1” again.")
                  .arg(kSaveCaption)
            : baza::translate("personsedit", "The changes are written, but the list was not read "
                                             "anew; press “%1” again.")
                  .arg(kSaveCaption);
    return text;
}

// StillRunning leaves the switch for the last return, as would a number outside the enumeration,
// so the function has a text for every input. That text does not use the key; the two others show
// it.
baza::OwnText uncertainText(int reason, const std::string& key) {
    using Reason = baza::UncertainWriteError::Reason;
    switch (static_cast<Reason>(reason)) {
    case Reason::StillRunning:
        break;
    case Reason::KeyTaken:
        return baza::translate("personsedit",
                               "The connection to the server broke while this new person was "
                               "being written, and the table now holds a person with other "
                               "values under their number (%1): either another user changed "
                               "them, or another person was given that number. Which of the two "
                               "cannot be told.")
            .arg(key);
    case Reason::KeyGone:
        return baza::translate("personsedit",
                               "The connection to the server broke while this new person was "
                               "being written, and the table holds no person under their number "
                               "(%1), though that number has been given: another user may have "
                               "deleted them.")
            .arg(key);
    }
    return baza::translate("personsedit",
                           "The connection to the server broke while this person was being "
                           "written, and the server is still running that statement, so whether "
                           "it was written cannot be told.");
}

baza::OwnText uncertainAdvice() {
    return baza::translate("personsedit",
                           "The change is kept unsaved. Choose “%1” in the grid's menu to see "
                           "what the table holds, or “%2” to drop this change. The other changes "
                           "stay, and “%3” writes them.")
        .arg(rereadCommand())
        .arg(kDiscardCommand)
        .arg(kSaveCaption);
}

// The query is built on the connection, so connection_ has to stay declared before query_. The
// condition keeps rows with an id of 2 or less out of the list, and therefore out of reach of the
// edits and deletes made here.
PersonsList::PersonsList(baza::ConnectionSettings settings)
    : connection_(kConnectionName, "baza", baza::SqlMode::Strict, std::move(settings)),
      query_(connection_, kQueryName, {"select *", "FROM lica", "where id>2"}) {
    // The operator's pending changes outlive a server restart.
    connection_.setReconnects(true);
    // A save that waits for a table another session holds ends, and says so.
    connection_.setLockWaitTimeout(kLockWaitSeconds);
    // Never overwrite what another user changed since the list was read.
    query_.setUpdateMode(baza::Query::UpdateMode::ByChangedColumns);
    // A new person carries the id it claims, so that after a lost answer the
    // next save knows whether it was written.
    query_.setClaimsNewKeys(true);
    query_.setLostSessionWait(std::chrono::seconds(kLockWaitSeconds));
}

PersonsList::~PersonsList() = default;

void PersonsList::setObserver(PersonsListObserver* observer) {
    observer_ = observer;
}

// Gives a do-nothing observer when none is set, so the callers notify without testing for null.
PersonsListObserver& PersonsList::observer() const {
    static NoObserver none;
    return observer_ ? *observer_ : none;
}

// Translates the window's column number into the query's field number by name, because "select *"
// leaves the field order to the table. A column number outside personsColumns() throws from at().
int PersonsList::fieldIndex(int column) const {
    return query_.fieldIndex(personsColumns().at(column).field);
}

baza::Value PersonsList::value(int row, int column) const {
    return query_.value(row, fieldIndex(column));
}

// A change that may add or remove rows: controls write their pending text
// first, the views are reset around it, also when it fails half-way.
template <class Change> void PersonsList::restructure(Change&& change) {
    // Has to come before rowsAboutToChange(): text taken through setFieldText() can move or change
    // the current record and announce it, and such announcements must not fall inside a reset. If
    // this call throws, no reset has begun, so none is left open.
    observer().writePendingText();
    observer().rowsAboutToChange();
    try {
        change();
    } catch (...) {
        // A reset that has begun must also be ended, or the views would stay cut off from the
        // rows; only then does the error go on to the caller.
        observer().rowsChanged();
        throw;
    }
    observer().rowsChanged();
}

void PersonsList::openAndStartNew() {
    restructure([&] {
        query_.open();
        query_.append();
    });
}

void PersonsList::newPerson() {
    restructure([&] { query_.append(); });
}

void PersonsList::deleteCurrent() {
    restructure([&] { query_.deleteRow(); });
}

void PersonsList::save() {
    restructure([&] {
        query_.requireOpen();
        // Stands outside the inner try, so a failed reconnection reaches the caller unchanged.
        // Only errors from the writes and the re-read are reworded by raiseSaveError().
        connection_.reconnectIfLost();
        try {
            query_.applyUpdates();
            query_.reread();
        } catch (const baza::DbError& error) {
            raiseSaveError(error);
        }
    });
}

std::vector<std::string> PersonsList::otherSessionsOnBaza() {
    std::vector<std::string> lines;
    try {
        for (const baza::ServerSession& session : baza::sessionsOnDatabases(connection_, {"baza"}))
            lines.push_back(baza::shownSession(session).shown());
    } catch (const baza::DbError&) {
        // The holders cannot be named; the refusal stands without them.
    }
    return lines;
}

// May be called only while a DbError is being handled, as in save(): the bare throw below passes
// on the exception in flight with its own type, and with none in flight it would end the program.
void PersonsList::raiseSaveError(const baza::DbError& error) {
    const bool lockWait = error.code() == baza::server_error::kLockWaitTimeout;
    const int row = query_.refusedRow();
    if (row < 0) {
        // Nobody's change refused: a lost connection, or the re-read after the
        // writes.
        if (lockWait)
            throw baza::DbError(lockWaitReason() + "\n" +
                                    lockWaitDetails(otherSessionsOnBaza(), false),
                                error.code());
        throw;
    }
    // The refused person becomes current, so that the fields show the
    // operator's version of that person.
    query_.moveTo(row);
    std::string first, surname;
    try {
        first = value(row, 0).value_or("");
        surname = value(row, 1).value_or("");
    } catch (const baza::DbError&) {
        // A table without the name columns: the refusal without the name.
    }
    std::string person = personName(first, surname);
    // Without a first name and surname the user name (column 3) identifies the person. If that
    // cannot be read either, the string stays empty and refusalText() leaves the line out.
    if (person.empty()) {
        try {
            person = value(row, 3).value_or("");
        } catch (const baza::DbError&) {
        }
    }
    if (dynamic_cast<const baza::RowChangedError*>(&error))
        throw baza::DbError(
            refusalText(changedElsewhereMessage(), person, changedElsewhereAdvice()));
    if (const auto* uncertain = dynamic_cast<const baza::UncertainWriteError*>(&error))
        throw baza::DbError(
            refusalText(uncertainText(static_cast<int>(uncertain->reason()), uncertain->key()),
                        person, uncertainAdvice()));
    if (lockWait)
        throw baza::DbError(
            refusalText(lockWaitReason(), person, lockWaitDetails(otherSessionsOnBaza(), true)),
            error.code());
    // The server's or the data layer's message, as it came.
    throw baza::DbError(refusalText(baza::OwnText(error.english(), error.what()), person),
                        error.code());
}

void PersonsList::refresh() {
    // Remembers the person by id, because row numbers can shift in the re-read: a person at row 7
    // comes back at row 6 when a row above is gone. A record still being inserted is not
    // remembered; id then stays empty and the search is skipped.
    baza::Value id;
    if (isOpen() && currentRow() >= 0 && state() != State::Insert)
        id = query_.field("id");
    restructure([&] {
        query_.requireOpen();
        connection_.reconnectIfLost();
        query_.reread();
        if (!id)
            return;
        const int idIndex = query_.fieldIndex("id");
        for (int row = 0; row < query_.rowCount(); ++row)
            if (query_.value(row, idIndex) == id) {
                query_.moveTo(row);
                break;
            }
    });
}

size_t PersonsList::unsavedChanges() {
    observer().writePendingText();
    return query_.unsavedChanges();
}

// Judges the record as it stands, so callers let the controls write their text first. Otherwise a
// new record whose first letters are still in a control would count as untouched and be dropped.
bool PersonsList::currentIsUntouchedNew() const {
    return isOpen() && state() == State::Insert && !query_.modified();
}

bool PersonsList::currentIsRefused() const {
    // The test for a row of 0 or more matters: refusedRow() is negative when no row was refused,
    // and a current row of -1 could otherwise match it.
    return isOpen() && currentRow() >= 0 && currentRow() == query_.refusedRow();
}

void PersonsList::rereadCurrent() {
    restructure([&] {
        query_.requireOpen();
        connection_.reconnectIfLost();
        query_.rereadCurrent();
    });
}

void PersonsList::insertRecord() {
    restructure([&] { query_.insert(); });
}

void PersonsList::editRecord() {
    observer().writePendingText();
    query_.edit();
    // Entering edit state changes no rows, so the views are told of the new state without a reset.
    observer().currentRecordMoved();
}

void PersonsList::postRecord() {
    // Posting settles: an untouched new record is never kept.
    restructure([&] {
        query_.requireOpen();
        query_.checkBrowseMode();
    });
}

PersonsList::DroppableChange PersonsList::droppableChange() const {
    if (!isOpen())
        return DroppableChange::None;
    // A record in edit or insert state comes before a refusal, so on a refused person being edited
    // again the open edit is what gets dropped.
    if (state() != State::Browse)
        return DroppableChange::Record;
    return currentIsRefused() ? DroppableChange::RefusedChange : DroppableChange::None;
}

void PersonsList::cancelRecord() {
    restructure([&] {
        // Decided inside restructure(), after the controls have written their text: text just
        // typed on the refused person puts the record into edit state, and cancel() then takes
        // that edit rather than the refused change.
        if (droppableChange() == DroppableChange::RefusedChange)
            query_.revertCurrent();
        else
            query_.cancel();
    });
}

void PersonsList::deleteRows(std::vector<int> rows) {
    restructure([&] {
        query_.requireOpen();
        if (currentIsUntouchedNew()) {
            const int dropped = currentRow();
            query_.cancel();
            // Brings the requested rows in line with the list after the new record has gone. With
            // the new record at row 3, the request {1, 3, 5} becomes {1, 4}: row 3 needs no delete
            // any more, and old row 5 is now row 4.
            std::erase(rows, dropped);
            for (int& row : rows)
                if (row > dropped)
                    --row;
        } else {
            query_.checkBrowseMode();
        }
        // Deletes from the bottom up, so that removing one row does not shift those still to come:
        // for {1, 4}, row 4 goes first and row 1 keeps its number. Sorting also puts duplicates
        // side by side for unique(), without which a repeated number would delete a neighbour as
        // well.
        std::sort(rows.begin(), rows.end(), std::greater<>());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        for (int row : rows) {
            if (row < 0 || row >= query_.rowCount())
                continue;
            query_.moveTo(row);
            query_.deleteRow();
        }
    });
}

// Settles the old record before going on: an untouched new one is dropped, a changed one is
// posted. If post() throws, the move is not made and the operator stays on the record. A move to
// the current row returns at once and leaves its edit open.
void PersonsList::moveTo(int row) {
    if (isOpen() && row == currentRow())
        return;
    observer().writePendingText();
    if (currentIsUntouchedNew()) {
        // The untouched new record goes; rows behind it move up by one.
        const int dropped = currentRow();
        observer().rowAboutToBeDropped(dropped);
        query_.cancel();
        observer().rowDropped();
        // The target was numbered with the dropped row still in place: with the drop at row 4, a
        // target of 6 becomes 5, while a target of 2 stays.
        if (row > dropped)
            --row;
    } else if (isOpen() && state() != State::Browse) {
        const int posted = currentRow();
        query_.post();
        observer().rowValuesChanged(posted);
    }
    query_.moveTo(row);
    observer().currentRecordMoved();
}

// Works like the first branch of moveTo(), but with no target row. The row number is passed on
// before cancel(), while the record still has one, and the new current record is announced at the
// end because no move follows to do it.
void PersonsList::dropUntouchedNewRecord() {
    if (!isOpen())
        return;
    observer().writePendingText();
    if (!currentIsUntouchedNew())
        return;
    observer().rowAboutToBeDropped(currentRow());
    query_.cancel();
    observer().rowDropped();
    observer().currentRecordMoved();
}

void PersonsList::beginEdit() {
    if (isOpen() && state() != State::Browse)
        return;
    // An empty list has no record to edit, so one is appended. The row count changes by that,
    // hence restructure(), whose closing call also informs the views; the direct announcement
    // below is not needed then.
    if (isOpen() && query_.rowCount() == 0) {
        restructure([&] { query_.append(); });
        return;
    }
    query_.edit();
    observer().currentRecordMoved();
}

void PersonsList::setFieldText(int row, int column, const std::string& text) {
    if (row != currentRow())
        moveTo(row);
    const int index = fieldIndex(column);
    // Uses currentRow() instead of row, because moveTo() may have dropped an untouched new record
    // further up: text meant for row 5 then belongs to row 4. Equal text returns before edit(), so
    // merely passing through a field makes no change to save and leaves a new record untouched.
    if (query_.value(currentRow(), index).value_or(std::string()) == text)
        return;
    if (state() == State::Browse)
        query_.edit();
    query_.setValue(index, text);
    observer().rowValuesChanged(currentRow());
}

} // namespace personsedit
