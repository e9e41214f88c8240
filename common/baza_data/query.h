// A named query: opened as a result set that is fetched whole, walked row by
// row and read by field name. With cached updates its edits, inserts and
// deletes stay in the query until applyUpdates() writes them, one row each.
#pragma once

#include <baza_data/db_error.h>
#include <baza_data/prepared_statement.h>
#include <baza_data/statement.h>
#include <baza_data/value.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace baza {

// A cached update or delete refused because its row on the server no longer
// holds the values the query read (another user changed it meanwhile).
class RowChangedError : public DbError {
  public:
    using DbError::DbError;
};

// A cached change sent when the connection was lost, of which the table does
// not show whether it was written. It stays pending as it was.
class UncertainWriteError : public DbError {
  public:
    enum class Reason {
        // The lost session was still running it when the wait for it ended.
        StillRunning,
        // The key the new row was sent with now holds other values: the row
        // written and changed since, or another row given that key.
        KeyTaken,
        // The key the new row was sent with was given to a row that is gone.
        KeyGone,
    };
    UncertainWriteError(const std::string& message, Reason reason, std::string key)
        : DbError(message), reason_(reason), key_(std::move(key)) {}
    Reason reason() const { return reason_; }
    // The key the new row was sent with; empty for a change of a listed row.
    const std::string& key() const { return key_; }

  private:
    Reason reason_;
    std::string key_;
};

class Query {
  public:
    enum class State { Browse, Insert, Edit };
    // How a cached update or delete finds its row on the server.
    enum class UpdateMode {
        // By the key alone (by all old values where the table has no key).
        ByKey,
        // By the key and the old values of the columns an update changes (of
        // every column for a delete), exact and null-safe, so that a change
        // made meanwhile by another user is never overwritten: such a change
        // is refused with RowChangedError.
        ByChangedColumns,
    };

    Query(Connection& connection, std::string name, std::vector<std::string> lines);
    ~Query();

    const std::string& name() const { return statement_.name(); }
    void setParam(size_t index, Value value) { statement_.setParam(index, std::move(value)); }

    void setUpdateMode(UpdateMode mode) { updateMode_ = mode; }
    // A new row that leaves the table's auto-increment key empty is sent with
    // the key it claims (the next free one; another after a duplicate key),
    // so that after a lost answer the row is found by that key and its values.
    // Off: the key is left to the table.
    void setClaimsNewKeys(bool claims) { claimsNewKeys_ = claims; }
    // How long the settling of a change sent on a lost connection waits for
    // the lost session to end on the server before it judges the table.
    void setLostSessionWait(std::chrono::milliseconds wait) { lostSessionWait_ = wait; }

    // Opening an open query does nothing; close it first to run it again.
    void open();
    // Runs the open query again: on success the rows are the server's and the
    // cache is dropped; on failure everything stays as it was.
    void reread();
    // Drops the rows and every cached change.
    void close();
    bool isOpen() const { return open_; }
    // Raises the closed-dataset error when the query is not open.
    void requireOpen() const;

    // Navigation. Moving settles a record being inserted or edited first.
    int rowCount() const;
    int recNo() const { return current_; } // -1 when there is no row
    bool eof() const { return eof_; }
    void first();
    void next();
    void moveTo(int row);

    // Fields, by name regardless of case.
    int fieldIndex(const std::string& name) const;
    Value field(const std::string& name) const;
    Value value(int row, int fieldIndex) const;

    // Editing. setField needs the Insert or Edit state.
    State state() const { return state_; }
    bool modified() const { return modified_; }
    void edit();
    void append();
    void insert();
    void setField(const std::string& name, Value value);
    void setValue(int fieldIndex, Value value);
    void post();
    void cancel();
    // Posts a changed record, drops an untouched one.
    void checkBrowseMode();
    void deleteRow();

    // Writes the cached changes in the order they were made; stops at the first
    // one that fails, which stays pending with everything after it. A change
    // whose statement was under way when the connection was lost is checked
    // against the table before it is sent again, so that nothing is written
    // twice.
    void applyUpdates();
    // The changes that closing the query would lose: the cached ones, and the
    // record being inserted or edited when posting it would add one. In browse
    // state, the cached changes that applyUpdates() has yet to write.
    size_t unsavedChanges() const;

    // The listed row whose change the last applyUpdates() could not write (the
    // server refused it, the row was changed elsewhere, or whether it was
    // written is uncertain) while that change stays pending; -1 when none,
    // also after a lost connection. A refused delete brings its row back into
    // the list at its place, the delete still pending, so that it can be
    // looked at, dropped or read anew.
    int refusedRow() const;
    // Drops the current record's pending edit and its cached change, nothing
    // else: a changed row gets the values it was read with, a new row leaves
    // the list, a listed delete stays listed.
    void revertCurrent();
    // Reads the current row anew from the server by its key, dropping its
    // pending edit and its cached change; a row that the server no longer has,
    // and a new row, leave the list.
    void rereadCurrent();

  private:
    enum class Change { None, Insert, Update, Delete };
    // A change sent when the connection was lost: it may or may not be on the
    // server.
    struct InFlight {
        Change change;
        std::vector<Value> values; // as sent, a claimed key included
        std::vector<Value> original;
        unsigned long session = 0; // the lost session's id on the server
    };
    struct Row {
        std::vector<Value> values;
        std::vector<Value> original;
        Change change = Change::None;
        std::optional<InFlight> inFlight;
        // The key claimed for a new row that is not written yet.
        Value claimed;
        // Place in the result as read; new rows have none.
        size_t order = kNoOrder;
    };
    static constexpr size_t kNoOrder = static_cast<size_t>(-1);
    using RowPtr = std::shared_ptr<Row>;

    [[noreturn]] void fail(const std::string& what) const;
    [[noreturn]] void fail(const OwnText& what) const;
    void requireEditing() const;
    void startInsert(int position);
    void dropCurrentNewRecord();
    // The row's cached change dropped, its values those it was read with; a
    // new row leaves the list unless `keepListed`.
    void forget(const RowPtr& row, bool keepListed = false);
    // A row taken out of or put back into the list, the current row kept.
    void unlist(const RowPtr& row);
    void relist(const RowPtr& row);
    void adopt(ResultSet result);
    void queueChange(const RowPtr& row, Change change);
    // One cached change written, by its kind.
    void writeChange(Row& row);
    void writeUpdate(Row& row);
    void writeDelete(Row& row);
    unsigned long long send(const std::string& cp1251Sql, const std::vector<Value>& params,
                            Row& row, const std::vector<Value>* sentValues = nullptr);
    void writeInsert(Row& row);
    // What the server holds of an in-flight change decides what is left to do.
    void settleInFlight(Row& row);
    void settleClaimedInsert(Row& row, int key);
    // Whether the lost session has ended (or sits idle) on the server.
    bool lostSessionEnded(unsigned long session);
    // The auto-increment key field that new rows claim; -1 when none.
    int claimingKey() const;
    std::string nextFreeKey(int key);
    std::optional<unsigned long long> autoIncrementCounter();
    bool keyHeld(int key, const Value& value);
    std::vector<std::vector<Value>> select(const std::string& cp1251Sql,
                                           const std::vector<Value>& params);
    bool rowExists(const std::vector<Value>& original);
    [[noreturn]] void refuseChanged() const;
    PreparedStatement& prepared(const std::string& cp1251Sql);
    std::vector<int> writableFields() const;
    std::vector<int> keyFields() const;
    bool foundByAllValues() const;
    std::string tableName() const;
    std::string cp1251Column(int field) const;
    Value cp1251Param(int field, const Value& value) const;
    // " WHERE key<=>? ..." for the row read with `original`; `exact` adds
    // the old values of those fields, compared byte for byte.
    std::string whereRow(const std::vector<Value>& original, const std::vector<int>& exact,
                         std::vector<Value>& params) const;

    Statement statement_;
    bool open_ = false;
    std::vector<FieldInfo> fields_;
    std::vector<RowPtr> rows_;
    std::vector<RowPtr> pending_;
    RowPtr refused_;
    int current_ = -1;
    bool eof_ = true;
    State state_ = State::Browse;
    std::vector<Value> buffer_;
    bool modified_ = false;
    std::map<std::string, std::unique_ptr<PreparedStatement>> writes_;
    unsigned writesFor_ = 0;
    UpdateMode updateMode_ = UpdateMode::ByKey;
    bool claimsNewKeys_ = false;
    std::chrono::milliseconds lostSessionWait_{5000};
};

// A probe reports "missing" when it returns no row; it is run afresh each time.
bool isMissing(Query& probe);

} // namespace baza
