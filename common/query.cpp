/*
 * Holds the rows of a MySQL query in memory, lets a cursor move over them and edit them, and
 * writes the changes back on request. An edit lives in buffer_ until post() copies it into its row
 * and queues the row in pending_; applyUpdates() then sends the queue from the front. rows_ and
 * pending_ share the Row objects, so a deleted row stays alive until its DELETE is sent. A write
 * cut off by a lost connection leaves inFlight on its row, and that is settled against the server
 * before the row is sent again.
 */
#include "query.h"

#include "connection.h"
#include "db_error.h"
#include "io_wait.h"
#include "server_sessions.h"
#include "text_codec.h"

#include <mysql.h>

#include <algorithm>
#include <strings.h>

namespace baza {

namespace {

// The client library's own error numbers (connecting, a lost connection).
constexpr unsigned kFirstClientError = 2000;
// Both ends count as client errors; applyUpdates() does not mark a row as refused for a code in
// this range.
constexpr unsigned kLastClientError = 2999;

// A backtick inside the name is doubled so that it cannot end the quoted name: a`b becomes `a``b`.
std::string quoteName(const std::string& name) {
    std::string out = "`";
    for (char c : name) {
        if (c == '`')
            out += '`';
        out += c;
    }
    return out + "`";
}

} // namespace

Query::Query(Connection& connection, std::string name, std::vector<std::string> lines)
    : statement_(connection, std::move(name), std::move(lines)) {}

// Changes still in pending_ are not written here; applyUpdates() has to run before.
Query::~Query() = default;

void Query::fail(const std::string& what) const {
    throw DbError(name() + ": " + what);
}

void Query::fail(const OwnText& what) const {
    throw DbError(OwnText(name() + ": ") + what);
}

void Query::requireOpen() const {
    if (!open_)
        fail("Cannot perform this operation on a closed dataset");
}

void Query::requireEditing() const {
    requireOpen();
    if (state_ == State::Browse)
        fail("Dataset not in edit or insert mode");
}

// Does nothing on an open query, so its rows and unsaved changes stay; reread() is the way to
// fetch again.
void Query::open() {
    if (open_)
        return;
    ResultSet result;
    statement_.run(result);
    adopt(std::move(result));
}

void Query::reread() {
    requireOpen();
    // The statement runs before close(), so a failure throws with the old rows and the queued
    // changes still in place. On success both are dropped.
    ResultSet result;
    statement_.run(result);
    close();
    adopt(std::move(result));
}

// Makes a fresh result the content of the dataset. The index of a row in the result becomes its
// order, by which relist() later finds its place again.
void Query::adopt(ResultSet result) {
    fields_ = std::move(result.fields);
    rows_.clear();
    refused_.reset();
    for (auto& values : result.rows) {
        auto row = std::make_shared<Row>();
        row->order = rows_.size();
        // Has to be copied before the next line moves the values away. original is what the server
        // is known to hold, and the WHERE conditions are built from it.
        row->original = values;
        row->values = std::move(values);
        rows_.push_back(std::move(row));
    }
    pending_.clear();
    open_ = true;
    state_ = State::Browse;
    modified_ = false;
    // -1 stands for no current record and goes together with an empty rows_.
    current_ = rows_.empty() ? -1 : 0;
    eof_ = rows_.empty();
}

void Query::close() {
    open_ = false;
    fields_.clear();
    rows_.clear();
    pending_.clear();
    refused_.reset();
    buffer_.clear();
    current_ = -1;
    eof_ = true;
    state_ = State::Browse;
    modified_ = false;
}

int Query::rowCount() const {
    requireOpen();
    return static_cast<int>(rows_.size());
}

void Query::first() {
    requireOpen();
    checkBrowseMode();
    current_ = rows_.empty() ? -1 : 0;
    eof_ = rows_.empty();
}

void Query::next() {
    requireOpen();
    checkBrowseMode();
    // Stepping past the last row leaves current_ on it and sets eof_ alone: with three rows,
    // next() at index 2 stays at 2. A loop therefore has to test eof_, not the index.
    if (current_ + 1 < static_cast<int>(rows_.size()))
        ++current_;
    else
        eof_ = true;
}

void Query::moveTo(int row) {
    requireOpen();
    // Returns before checkBrowseMode(), so an edit open on this row is neither posted nor dropped.
    if (row == current_)
        return;
    // An untouched new record is dropped on the way; the rows behind it move up.
    if (state_ == State::Insert && !modified_ && current_ < row)
        --row;
    // With an untouched new record at 2 and a target of 5, row is 4 by now, and this call removes
    // the record. The range check has to follow, since it needs the final number of rows.
    checkBrowseMode();
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        fail("Record index out of range");
    current_ = row;
    eof_ = false;
}

int Query::fieldIndex(const std::string& name) const {
    requireOpen();
    // Names are compared without regard to ASCII case, and the first match wins when two columns
    // share a name.
    for (size_t i = 0; i < fields_.size(); ++i)
        if (strcasecmp(fields_[i].name.c_str(), name.c_str()) == 0)
            return static_cast<int>(i);
    fail("Field '" + name + "' not found");
}

Value Query::field(const std::string& name) const {
    // Looked up before the test for a current record, so a wrong name fails on an empty dataset
    // too instead of passing for a null.
    const int index = fieldIndex(name);
    if (current_ < 0)
        return std::nullopt;
    return value(current_, index);
}

Value Query::value(int row, int fieldIndex) const {
    requireOpen();
    // The record being edited is read from buffer_, so unposted input shows at once; other rows
    // show their posted values. An index out of range makes at() throw std::out_of_range, not
    // DbError.
    if (state_ != State::Browse && row == current_)
        return buffer_.at(fieldIndex);
    return rows_.at(row)->values.at(fieldIndex);
}

void Query::edit() {
    requireOpen();
    // Also returns for a new record, whose buffer_ is already open and must not be overwritten.
    if (state_ != State::Browse)
        return;
    if (current_ < 0)
        fail("Cannot perform this operation on an empty dataset");
    buffer_ = rows_[current_]->values;
    modified_ = false;
    state_ = State::Edit;
}

// Puts an all-null record into rows_ at once, so that it has an index while it is edited, but not
// into pending_: until post() it can be dropped without trace. Callers leave edit mode first,
// because buffer_ holds one record at a time.
void Query::startInsert(int position) {
    auto row = std::make_shared<Row>();
    row->values.assign(fields_.size(), std::nullopt);
    row->original = row->values;
    rows_.insert(rows_.begin() + position, row);
    current_ = position;
    eof_ = false;
    buffer_ = row->values;
    modified_ = false;
    state_ = State::Insert;
}

void Query::append() {
    requireOpen();
    checkBrowseMode();
    startInsert(static_cast<int>(rows_.size()));
}

void Query::insert() {
    requireOpen();
    checkBrowseMode();
    // The new record goes before the current one, which moves down by one; in an empty dataset it
    // takes index 0.
    startInsert(current_ < 0 ? 0 : current_);
}

void Query::setField(const std::string& name, Value value) {
    setValue(fieldIndex(name), std::move(value));
}

void Query::setValue(int fieldIndex, Value value) {
    requireEditing();
    buffer_.at(fieldIndex) = std::move(value);
    // Set even when the value is the same as before. post() compares the values of an edit, while
    // for a new record this flag decides in checkBrowseMode() whether it is posted or dropped.
    modified_ = true;
}

// A row stands in pending_ exactly while its change is not None, and once at most. A second change
// replaces the kind and keeps the place in the queue, so the order of writing is that of the first
// changes.
void Query::queueChange(const RowPtr& row, Change change) {
    const bool queued = row->change != Change::None;
    row->change = change;
    if (!queued)
        pending_.push_back(row);
}

// Moves buffer_ into the row and queues it; nothing is sent yet. A new record is queued even if no
// field was set, an edit only if a value differs.
void Query::post() {
    requireOpen();
    if (state_ == State::Browse)
        return;
    RowPtr row = rows_[current_];
    if (state_ == State::Insert) {
        row->values = buffer_;
        queueChange(row, Change::Insert);
    } else if (modified_ && buffer_ != row->values) {
        row->values = buffer_;
        // A row still waiting for its INSERT stays an insert with the newer values, since an
        // UPDATE would find nothing on the server.
        queueChange(row, row->change == Change::Insert ? Change::Insert : Change::Update);
    }
    buffer_.clear();
    modified_ = false;
    state_ = State::Browse;
}

void Query::dropCurrentNewRecord() {
    rows_.erase(rows_.begin() + current_);
    // The following row slides into the freed index. Only when the last one went does the cursor
    // step back: index 3 of four rows becomes 2, and the sole row leaves -1.
    if (current_ >= static_cast<int>(rows_.size()))
        current_ = static_cast<int>(rows_.size()) - 1;
    eof_ = rows_.empty();
}

// An edit needs no undoing in the row, as its values were not touched before post(). Changes
// posted earlier stay queued; revertCurrent() drops those as well.
void Query::cancel() {
    requireOpen();
    if (state_ == State::Insert)
        dropCurrentNewRecord();
    buffer_.clear();
    modified_ = false;
    state_ = State::Browse;
}

// Has to run before current_ moves, because buffer_ belongs to the current row and would otherwise
// be shown and posted as another one. Entered data is posted, an untouched edit or new record is
// dropped.
void Query::checkBrowseMode() {
    if (!open_ || state_ == State::Browse)
        return;
    if (modified_)
        post();
    else
        cancel();
}

void Query::deleteRow() {
    requireOpen();
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    if (rows_.empty())
        fail("Cannot perform this operation on an empty dataset");
    // The unposted input is thrown away; the DELETE looks the row up by original, not by what was
    // typed.
    if (state_ == State::Edit)
        cancel();
    RowPtr row = rows_[current_];
    // A new row in flight may have reached the server, so it is queued as a delete instead, and
    // settleInFlight() finds out whether there is anything to delete.
    if (row->change == Change::Insert && !row->inFlight) {
        // Never written: forget it.
        pending_.erase(std::remove(pending_.begin(), pending_.end(), row), pending_.end());
        row->change = Change::None;
    } else {
        queueChange(row, Change::Delete);
    }
    rows_.erase(rows_.begin() + current_);
    if (current_ >= static_cast<int>(rows_.size()))
        current_ = static_cast<int>(rows_.size()) - 1;
    eof_ = rows_.empty();
}

// The first column that comes from a table decides which table is written to. The result is
// quoted, such as `db`.`t`, and still UTF-8: callers convert it before putting it into SQL.
std::string Query::tableName() const {
    for (const FieldInfo& f : fields_)
        if (!f.table.empty())
            return (f.database.empty() ? "" : quoteName(f.database) + ".") + quoteName(f.table);
    fail(translate("baza", "Cannot apply updates: the query reads no table"));
}

// Indexes of the columns that belong to the table chosen by tableName(). Columns of other joined
// tables and computed ones without a column name are left out and so are not written.
std::vector<int> Query::writableFields() const {
    std::string table, database;
    for (const FieldInfo& f : fields_)
        if (!f.table.empty()) {
            table = f.table;
            database = f.database;
            break;
        }
    std::vector<int> out;
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].table == table && fields_[i].database == database &&
            !fields_[i].column.empty())
            out.push_back(static_cast<int>(i));
    return out;
}

std::vector<int> Query::keyFields() const {
    std::vector<int> keys;
    for (int i : writableFields())
        if (fields_[i].primaryKey)
            keys.push_back(i);
    // Without a key the row is found by all of its old values.
    return keys.empty() ? writableFields() : keys;
}

// True when keyFields() fell back to all columns. Equal rows may then exist, so the statements add
// LIMIT 1 to touch one of them and not all.
bool Query::foundByAllValues() const {
    const std::vector<int> keys = keyFields();
    return std::none_of(keys.begin(), keys.end(), [&](int i) { return fields_[i].primaryKey; });
}

// Keeps one statement per SQL text for reuse. Prepared statements live in the server session that
// made them, so a new connection generation empties the store; a reference returned earlier does
// not outlive that.
PreparedStatement& Query::prepared(const std::string& sql) {
    Connection& connection = statement_.connection();
    // Comes before the comparison, as connecting may change the generation.
    connection.connect();
    if (writesFor_ != connection.generation()) {
        writes_.clear();
        writesFor_ = connection.generation();
    }
    auto& slot = writes_[sql];
    if (!slot)
        slot = std::make_unique<PreparedStatement>(connection, sql);
    return *slot;
}

std::string Query::cp1251Column(int field) const {
    return utf8ToCp1251(quoteName(fields_[field].column), name());
}

Value Query::cp1251Param(int field, const Value& value) const {
    if (!value)
        return std::nullopt;
    return utf8ToCp1251(*value, translate("baza", "Field '%1'").arg(fields_[field].name).shown());
}

// Builds the condition that finds a row by its old values. With key id and exact holding name it
// gives WHERE `id`<=>? AND BINARY `name`<=>?. The values are added to params in the order of the
// marks, so a caller with marks further left must have added its own already.
std::string Query::whereRow(const std::vector<Value>& original, const std::vector<int>& exact,
                            std::vector<Value>& params) const {
    std::string w;
    const std::vector<int> keys = keyFields();
    for (int k : keys) {
        w += w.empty() ? " WHERE " : " AND ";
        // <=> also matches NULL with NULL, where = would yield NULL and miss the row.
        w += cp1251Column(k) + "<=>?";
        params.push_back(cp1251Param(k, original[k]));
    }
    for (int i : exact) {
        if (std::find(keys.begin(), keys.end(), i) != keys.end())
            continue;
        // BINARY: a change of case or of trailing blanks is a change too.
        w += " AND BINARY " + cp1251Column(i) + "<=>?";
        params.push_back(cp1251Param(i, original[i]));
    }
    return w;
}

std::vector<std::vector<Value>> Query::select(const std::string& sql,
                                              const std::vector<Value>& params) {
    ResultSet result;
    prepared(sql).execute(params, &result);
    return std::move(result.rows);
}

// Asks by key alone if there is one, so a row whose other columns were changed still counts as
// existing. writeChange() uses this to tell a changed row from a deleted one.
bool Query::rowExists(const std::vector<Value>& original) {
    std::vector<Value> params;
    const std::string where = whereRow(original, {}, params);
    return !select("SELECT 1 FROM " + utf8ToCp1251(tableName(), name()) + where +
                       (foundByAllValues() ? " LIMIT 1" : ""),
                   params)
                .empty();
}

void Query::refuseChanged() const {
    throw RowChangedError(name() + ": " +
                          translate("baza", "The record was changed by another user").shown());
}

// Executes a write and returns the count from execute(). If the connection is lost meanwhile, the
// server may or may not have done the work, so what was sent is kept in inFlight for
// settleInFlight(). An error on a live connection leaves no such mark.
unsigned long long Query::send(const std::string& sql, const std::vector<Value>& params, Row& row,
                               const std::vector<Value>* sentValues) {
    PreparedStatement& stmt = prepared(sql);
    // Read before executing: after a loss the handle may no longer carry the id of the session
    // that got the statement.
    const unsigned long session = mysql_thread_id(statement_.connection().handle());
    try {
        return stmt.execute(params);
    } catch (const DbError&) {
        if (statement_.connection().isLost())
            row.inFlight =
                InFlight{row.change, sentValues ? *sentValues : row.values, row.original, session};
        throw;
    }
}

int Query::claimingKey() const {
    if (!claimsNewKeys_)
        return -1;
    const std::vector<int> keys = keyFields();
    // A single key column is not proof of a primary key, since keyFields() may have fallen back to
    // the only column; hence the separate test.
    if (keys.size() != 1 || !fields_[keys[0]].primaryKey || !fields_[keys[0]].autoIncrement)
        return -1;
    return keys[0];
}

// Takes the larger of the highest key plus one and the table's counter: a highest key of 10 with a
// counter of 15 gives 15, and with no counter 11. COALESCE is needed because GREATEST yields NULL
// if one argument is NULL. Nothing is reserved, so another session can take the key first;
// writeInsert() handles that.
std::string Query::nextFreeKey(int key) {
    const FieldInfo& field = fields_[key];
    // Above every row and the table's counter, so that a key once given (to a
    // row deleted since) is not given again.
    const auto found = select(
        "SELECT GREATEST(COALESCE(MAX(" + cp1251Column(key) +
            "),0)+1,COALESCE((SELECT AUTO_INCREMENT FROM information_schema.TABLES WHERE "
            "TABLE_SCHEMA=COALESCE(NULLIF(?,''),DATABASE()) AND TABLE_NAME=?),0)) FROM " +
            utf8ToCp1251(tableName(), name()),
        {utf8ToCp1251(field.database, name()), utf8ToCp1251(field.table, name())});
    if (found.empty() || !found.front().at(0))
        fail(translate("baza", "Cannot apply updates: no free key for a new record"));
    return *found.front().at(0);
}

// Empty when the query reads no table, the table is not listed, or it has no counter.
std::optional<unsigned long long> Query::autoIncrementCounter() {
    const FieldInfo* field = nullptr;
    for (const FieldInfo& f : fields_)
        if (!f.table.empty()) {
            field = &f;
            break;
        }
    if (!field)
        return std::nullopt;
    const auto found = select("SELECT AUTO_INCREMENT FROM information_schema.TABLES WHERE "
                              "TABLE_SCHEMA=COALESCE(NULLIF(?,''),DATABASE()) AND TABLE_NAME=?",
                              {utf8ToCp1251(field->database, name()),
                               utf8ToCp1251(field->table, name())});
    if (found.empty() || !found.front().at(0))
        return std::nullopt;
    return std::stoull(*found.front().at(0));
}

// Tells that some row has this key, not whose row it is or what else it holds.
bool Query::keyHeld(int key, const Value& value) {
    return !select("SELECT 1 FROM " + utf8ToCp1251(tableName(), name()) + " WHERE " +
                       cp1251Column(key) + "=?",
                   {value})
                .empty();
}

// Waits until the session of a lost write can no longer be working on it: it is gone, idle, or its
// id now belongs to another account. Returns false if it is still busy after lostSessionWait_. The
// look comes before the deadline test, so even a wait of zero checks once.
bool Query::lostSessionEnded(unsigned long session) {
    if (session == 0)
        return true;
    Connection& connection = statement_.connection();
    // An id of a server started since may belong to someone else's session:
    // only a session of this account counts.
    const std::optional<ServerSession> self = serverSession(connection, connectionId(connection));
    const auto deadline = std::chrono::steady_clock::now() + lostSessionWait_;
    for (;;) {
        const std::optional<ServerSession> lost = serverSession(connection, session);
        if (!lost || lost->command == "Sleep" || (self && lost->user != self->user))
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // A pause through the waiter, so that a window keeps answering.
        ioWaiter().wait(static_cast<std::intptr_t>(mysql_get_socket(connection.handle())),
                        IoWaiter::Timeout, 50);
    }
}

// Sends a new row. Where claimingKey() allows it and the key was left empty, the key is chosen
// here beforehand, so that after a lost connection the row can be looked up by it.
void Query::writeInsert(Row& row) {
    const std::string table = utf8ToCp1251(tableName(), name());
    const int key = claimingKey();
    const bool claims = key >= 0 && !row.values[key];
    // A claim taken by another row meanwhile is given up for the next free key.
    constexpr int kClaims = 20;
    for (int attempt = 1;; ++attempt) {
        // A copy, so that row.values keeps its empty key until the server has taken the row.
        std::vector<Value> sent = row.values;
        if (claims) {
            // A claim may be left from settleClaimedInsert(), which found that the row was never
            // written; it is then used again.
            if (!row.claimed)
                row.claimed = nextFreeKey(key);
            sent[key] = row.claimed;
        }
        std::string names, marks;
        std::vector<Value> params;
        for (int i : writableFields()) {
            if (!sent[i])
                continue; // left to the column's default or auto-increment
            if (!names.empty()) {
                names += ',';
                marks += ',';
            }
            names += cp1251Column(i);
            marks += '?';
            params.push_back(cp1251Param(i, sent[i]));
        }
        // With no value set this reads INSERT INTO t () VALUES (), which MySQL accepts as a row of
        // defaults.
        const std::string sql = "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")";
        try {
            send(sql, params, row, &sent);
        } catch (const DbError& error) {
            // A duplicate of another unique column is the operator's to mend.
            if (!claims || error.code() != server_error::kDuplicateKey ||
                statement_.connection().isLost() || attempt == kClaims ||
                !keyHeld(key, row.claimed))
                throw;
            // Reached only when the claimed key itself is found in the table. The next round asks
            // for a new one; the twentieth failure is thrown to the caller.
            row.claimed.reset();
            continue;
        }
        if (claims) {
            row.values[key] = row.claimed;
            row.claimed.reset();
            return;
        }
        // The same SQL text leads back to the statement just executed, which knows the generated
        // key. An id of 0 means none was generated.
        const unsigned long long id = prepared(sql).insertId();
        for (int i : writableFields())
            if (fields_[i].autoIncrement && !row.values[i] && id != 0)
                row.values[i] = std::to_string(id);
        return;
    }
}

// Writes one queued row by the kind of its change. In ByChangedColumns mode the old values of the
// columns concerned must still be on the server; otherwise the key alone finds the row and later
// changes by others are overwritten.
void Query::writeChange(Row& row) {
    const std::string table = utf8ToCp1251(tableName(), name());
    const bool checked = updateMode_ == UpdateMode::ByChangedColumns;
    const bool byAllValues = foundByAllValues();
    const std::string limit = byAllValues ? " LIMIT 1" : "";
    std::vector<Value> params;

    if (row.change == Change::Insert) {
        writeInsert(row);
        return;
    }
    if (row.change == Change::Update) {
        std::string set;
        std::vector<int> changed;
        for (int i : writableFields()) {
            if (row.values[i] == row.original[i])
                continue;
            changed.push_back(i);
            if (!set.empty())
                set += ',';
            set += cp1251Column(i) + "=?";
            params.push_back(cp1251Param(i, row.values[i]));
        }
        // Happens when a value was changed and then changed back, or when settleInFlight() found
        // the update already written.
        if (set.empty())
            return;
        // Adds its values after those of the SET list, in the order of the marks. Without a key
        // the condition holds all old values anyway, so no exact columns are passed.
        const std::string where =
            whereRow(row.original, checked && !byAllValues ? changed : std::vector<int>{}, params);
        // The connection counts found rows: a row that already holds the
        // values counts as updated.
        if (send("UPDATE " + table + " SET " + set + where + limit, params, row) == 0) {
            if (checked)
                refuseChanged();
            fail(translate("baza", "Update failed: the record was not found on the server"));
        }
        return;
    }
    // A checked delete compares all writable columns, not just edited ones, so a change by another
    // user in any of them prevents it.
    const std::vector<int> all = checked && !byAllValues ? writableFields() : std::vector<int>{};
    const std::string where = whereRow(row.original, all, params);
    // A row that is already gone needs no deleting; one that another user
    // changed is not deleted.
    if (send("DELETE FROM " + table + where + limit, params, row) == 0 && checked &&
        rowExists(row.original))
        refuseChanged();
}

// Settles an insert whose auto-increment key was known when it was sent. A row with that key and
// the same values means written; the key with other values, or a counter already past it, leaves
// the matter open and throws; otherwise the row is sent again.
void Query::settleClaimedInsert(Row& row, int key) {
    const InFlight sent = *row.inFlight;
    const Value& claimed = sent.values[key];
    const std::string table = utf8ToCp1251(tableName(), name());
    // Written when the row of the claimed key holds the values sent, and the
    // columns' defaults where none was sent.
    std::string where = " WHERE " + cp1251Column(key) + "=?";
    std::vector<Value> params = {claimed};
    for (int i : writableFields()) {
        if (i == key)
            continue;
        where += " AND BINARY " + cp1251Column(i) + "<=>";
        if (!sent.values[i]) {
            where += "DEFAULT(" + cp1251Column(i) + ")";
            continue;
        }
        where += "?";
        params.push_back(cp1251Param(i, sent.values[i]));
    }
    if (!select("SELECT 1 FROM " + table + where, params).empty()) {
        // On the server now: what is left is an update or a delete.
        row.original = sent.values;
        // The posted values still lack the key, and without it the UPDATE that may follow would
        // set the key to null. A row deleted meanwhile keeps its Delete and is now found by
        // original.
        row.values[key] = claimed;
        row.claimed.reset();
        if (row.change == Change::Insert)
            row.change = Change::Update;
        row.inFlight.reset();
        return;
    }
    const std::string message =
        name() + ": " +
        translate("baza", "Whether the new record was written cannot be told").shown();
    // The row may be another user's, or this one altered since; the values cannot tell which.
    if (keyHeld(key, claimed))
        throw UncertainWriteError(message, UncertainWriteError::Reason::KeyTaken, *claimed);
    const std::optional<unsigned long long> counter = autoIncrementCounter();
    // A counter of 42 with a claimed key of 41 shows that 41 may have been used and its row
    // deleted since, so sending it again could bring back a deleted row. A counter of 41 means it
    // was not used.
    if (counter && *counter > std::stoull(*claimed))
        throw UncertainWriteError(message, UncertainWriteError::Reason::KeyGone, *claimed);
    // Never written, and never will be: it is sent again with the same key.
    row.claimed = claimed;
    // The user deleted the row before it ever reached the server, so nothing is left to do.
    if (row.change == Change::Delete)
        row.change = Change::None;
    row.inFlight.reset();
}

// Finds out whether the write cut off earlier took effect and adjusts original and change, so that
// writeChange() sends just what is still missing. The row may have been edited or deleted since,
// which is why sent.change and row.change are looked at separately.
void Query::settleInFlight(Row& row) {
    const InFlight sent = *row.inFlight;
    const int key = claimingKey();
    // Until the lost session has ended, what it was writing may still land.
    if (!lostSessionEnded(sent.session))
        throw UncertainWriteError(
            name() + ": " +
                translate("baza", "Whether the record was written cannot be told yet").shown(),
            UncertainWriteError::Reason::StillRunning,
            key >= 0 && sent.change == Change::Insert ? sent.values[key].value_or("") : "");
    if (sent.change == Change::Insert && key >= 0 && sent.values[key] && !sent.original[key]) {
        settleClaimedInsert(row, key);
        return;
    }
    const std::string table = utf8ToCp1251(tableName(), name());
    std::vector<Value> params;
    switch (sent.change) {
    case Change::Insert: {
        // Written when a row holds exactly the values sent.
        std::string where, keys;
        for (int i : writableFields()) {
            if (fields_[i].primaryKey)
                keys += (keys.empty() ? "" : ",") + cp1251Column(i);
            // Columns sent without a value were filled by the server, such as a generated key, so
            // they cannot be compared with null.
            if (!sent.values[i])
                continue;
            where += where.empty() ? " WHERE " : " AND ";
            where += "BINARY " + cp1251Column(i) + "<=>?";
            params.push_back(cp1251Param(i, sent.values[i]));
        }
        const auto found =
            select("SELECT " + (keys.empty() ? std::string("1") : keys) + " FROM " + table + where,
                   params);
        if (found.empty()) {
            if (row.change == Change::Delete)
                row.change = Change::None;
            break;
        }
        // The row is on the server now: what is left is an update or a delete.
        row.original = sent.values;
        // Counts primary key columns alone, in the order in which they were put into the SELECT
        // list, to pair each with its result column.
        size_t column = 0;
        for (int i : writableFields())
            if (fields_[i].primaryKey) {
                if (!row.original[i])
                    row.original[i] = row.values[i] = found.back().at(column);
                ++column;
            }
        if (row.change == Change::Insert)
            row.change = Change::Update;
        break;
    }
    case Change::Update: {
        // Written when the row shows the values sent in the columns changed.
        std::vector<int> changed;
        for (int i : writableFields())
            if (sent.values[i] != sent.original[i])
                changed.push_back(i);
        // Looks by the values sent, key included, because the update may have changed the key
        // itself. If the row is found, original moves up to them and later edits remain as the
        // difference; if not, the whole update is sent again.
        const std::string where = whereRow(sent.values, changed, params);
        if (!select("SELECT 1 FROM " + table + where + " LIMIT 1", params).empty())
            row.original = sent.values;
        break;
    }
    // A row that is gone needs no second DELETE; one still there keeps its change and is deleted
    // again.
    case Change::Delete:
        if (!rowExists(sent.original))
            row.change = Change::None;
        break;
    case Change::None:
        break;
    }
    // Cleared last, so that a query failing above leaves the mark and the next applyUpdates()
    // settles the row anew.
    row.inFlight.reset();
}

// Writes the queue from the front and stops at the first error. Rows written before it have left
// pending_ already, and the failed one stays first, so a repeated call goes on from there.
void Query::applyUpdates() {
    requireOpen();
    checkBrowseMode();
    refused_.reset();
    while (!pending_.empty()) {
        RowPtr row = pending_.front();
        try {
            if (row->inFlight)
                settleInFlight(*row);
            if (row->change != Change::None)
                writeChange(*row);
        } catch (const DbError& error) {
            // After a lost connection (or none made) nothing is known of the
            // change yet.
            const bool clientError =
                error.code() >= kFirstClientError && error.code() <= kLastClientError;
            // Only an answer from a live connection counts as a refusal. A refused delete is
            // listed again so that the user can see the record and revert it.
            if (!statement_.connection().isLost() && !clientError) {
                refused_ = row;
                if (row->change == Change::Delete)
                    relist(row);
            }
            throw;
        }
        // A refused delete listed again leaves the list once it is written.
        if (row->change == Change::Delete)
            unlist(row);
        // What was written becomes the new base that later changes are compared with and looked up
        // by.
        row->original = row->values;
        row->change = Change::None;
        pending_.erase(pending_.begin());
    }
}

// Counts the queued rows and adds the open edit if posting it would queue one more. With two rows
// queued, editing a third gives 3, while editing one of the two again leaves 2.
size_t Query::unsavedChanges() const {
    if (!open_)
        return 0;
    size_t count = pending_.size();
    if (state_ == State::Insert && modified_)
        ++count;
    else if (state_ == State::Edit && modified_ && buffer_ != rows_[current_]->values &&
             rows_[current_]->change == Change::None)
        ++count;
    return count;
}

// -1 also when the refused change has been written or dropped since, or the row is no longer
// listed.
int Query::refusedRow() const {
    if (!open_ || !refused_ || refused_->change == Change::None)
        return -1;
    const auto at = std::find(rows_.begin(), rows_.end(), refused_);
    return at == rows_.end() ? -1 : static_cast<int>(at - rows_.begin());
}

void Query::unlist(const RowPtr& row) {
    const auto at = std::find(rows_.begin(), rows_.end(), row);
    if (at == rows_.end())
        return;
    const int index = static_cast<int>(at - rows_.begin());
    rows_.erase(at);
    // Keeps the cursor on its record when a row above it goes: removing 2 moves 4 to 3. If the
    // current row itself goes, the next one takes its index, or the cursor steps back at the end.
    if (current_ > index || current_ >= static_cast<int>(rows_.size()))
        --current_;
    eof_ = rows_.empty();
}

void Query::relist(const RowPtr& row) {
    if (std::find(rows_.begin(), rows_.end(), row) != rows_.end())
        return;
    // Before the first row that was read after it.
    const auto at = std::find_if(rows_.begin(), rows_.end(), [&](const RowPtr& r) {
        return r->order != kNoOrder && r->order > row->order;
    });
    const int index = static_cast<int>(at - rows_.begin());
    rows_.insert(at, row);
    // Follows the current record as it shifts down; in an empty list the cursor goes from -1 to 0,
    // the row just added.
    if (current_ < 0 || current_ >= index)
        ++current_;
    eof_ = false;
}

// Drops what is queued or in flight for a row and returns it to its original values. A new row has
// nothing to return to and leaves the list, unless keepListed says that it was found on the
// server.
void Query::forget(const RowPtr& row, bool keepListed) {
    // Has to be read before change is cleared below.
    const bool inserted = row->change == Change::Insert && !keepListed;
    if (row->change != Change::None) {
        pending_.erase(std::remove(pending_.begin(), pending_.end(), row), pending_.end());
        row->change = Change::None;
    }
    row->inFlight.reset();
    row->claimed.reset();
    row->values = row->original;
    if (refused_ == row)
        refused_.reset();
    if (inserted)
        unlist(row);
}

void Query::revertCurrent() {
    requireOpen();
    if (state_ == State::Insert) {
        // Not in the cache yet.
        cancel();
        return;
    }
    // Drops the unposted input first; forget() then takes back what was already posted.
    cancel();
    if (current_ < 0)
        return;
    forget(rows_[current_]);
}

// Replaces the current row with its state on the server and gives up local changes to it. A row no
// longer found there leaves the list.
void Query::rereadCurrent() {
    requireOpen();
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    if (current_ < 0)
        return;
    RowPtr row = rows_[current_];
    if (row->change == Change::Insert && !row->inFlight) {
        // Nothing of it is on the server.
        cancel();
        forget(row);
        return;
    }
    const std::vector<int> columns = writableFields();
    std::string names;
    for (int i : columns)
        names += (names.empty() ? "" : ",") + cp1251Column(i);
    // A new row sent on a lost connection is looked for by the key it claimed.
    std::vector<Value> lookFor = row->original;
    const int key = claimingKey();
    if (key >= 0 && !lookFor[key] && row->inFlight && row->inFlight->change == Change::Insert)
        lookFor[key] = row->inFlight->values[key];
    std::vector<Value> params;
    const std::string where = whereRow(lookFor, {}, params);
    const auto found = select("SELECT " + names + " FROM " + utf8ToCp1251(tableName(), name()) +
                                  where + " LIMIT 1",
                              params);
    // Local changes are dropped only after the SELECT has succeeded, so a failed one leaves the
    // edit and the queue as they were.
    cancel();
    forget(row, !found.empty());
    if (found.empty()) {
        // A new row may have been unlisted by forget() already; unlist() then finds nothing and
        // returns.
        unlist(row);
        return;
    }
    // Only the columns of the written table are fetched; joined and computed ones keep the values
    // in original.
    for (size_t c = 0; c < columns.size(); ++c)
        row->values[columns[c]] = found.front().at(c);
    row->original = row->values;
}

bool isMissing(Query& probe) {
    // Needed because open() does nothing on an open query and would leave the old rows to be
    // counted. The probe stays open afterwards.
    probe.close();
    probe.open();
    return probe.rowCount() == 0;
}

} // namespace baza
