// The SQL of cached writes: each cached change as one INSERT, UPDATE or
// DELETE of one row, found by the table's key (or by all its old values), and
// applyUpdates(), which writes them in order.
#include <baza_data/query.h>

#include <baza_data/connection.h>
#include <baza_data/db_error.h>
#include <baza_data/text_codec.h>

#include <mysql.h>

#include <algorithm>

namespace baza {

namespace {

// The client library's own error numbers (connecting, a lost connection).
constexpr unsigned kFirstClientError = 2000;
// Both ends are inclusive. applyUpdates() reads a code from 2000 to 2999 as saying nothing about
// the row itself, so it marks no row as refused for it.
constexpr unsigned kLastClientError = 2999;

// Backticks inside the name are doubled so that they cannot end the quoting: a`b becomes `a``b`.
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

// The first field that comes from a table decides the target, so computed columns listed before it
// are passed over. The name is returned quoted but not yet converted; callers pass it through
// utf8ToCp1251().
std::string Query::tableName() const {
    for (const FieldInfo& f : fields_)
        if (!f.table.empty())
            return (f.database.empty() ? "" : quoteName(f.database) + ".") + quoteName(f.table);
    fail(translate("baza", "Cannot apply updates: the query reads no table"));
}

// Indexes into fields_ of the columns that belong to the same table tableName() picks. In a join
// of a.id, a.name and b.title only 0 and 1 are returned, so the second table is never written.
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

// keyFields() returns either key columns alone or, as its fallback, columns of which none is a
// key, so testing for the absence of key columns tells the two apart. Callers then add LIMIT 1,
// since several identical rows may match.
bool Query::foundByAllValues() const {
    const std::vector<int> keys = keyFields();
    return std::none_of(keys.begin(), keys.end(), [&](int i) { return fields_[i].primaryKey; });
}

PreparedStatement& Query::prepared(const std::string& sql) {
    Connection& connection = statement_.connection();
    connection.connect();
    // The generation is read after connect(), so statements prepared under an earlier one are
    // dropped before any could be reused. Server-side statements end with their session. Clearing
    // also ends references handed out earlier.
    if (writesFor_ != connection.generation()) {
        writes_.clear();
        writesFor_ = connection.generation();
    }
    // If the constructor throws, the slot stays null and the next call with this SQL tries again.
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

// Parameters are appended, never cleared, in the order of their placeholders, so a caller with a
// SET list must push its values first. With key id 7 and `name` in `exact`, the text is WHERE
// `id`<=>? AND BINARY `name`<=>? and the old id and old name are added. The <=> operator lets an
// old NULL match NULL.
std::string Query::whereRow(const std::vector<Value>& original, const std::vector<int>& exact,
                            std::vector<Value>& params) const {
    std::string w;
    const std::vector<int> keys = keyFields();
    for (int k : keys) {
        w += w.empty() ? " WHERE " : " AND ";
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

// With a key only the key is compared, so a row whose other columns have changed still counts as
// existing; writeDelete() relies on this to tell a changed row from one that is gone.
bool Query::rowExists(const std::vector<Value>& original) {
    std::vector<Value> params;
    const std::string where = whereRow(original, {}, params);
    return !select("SELECT 1 FROM " + utf8ToCp1251(tableName(), name()) + where +
                       (foundByAllValues() ? " LIMIT 1" : ""),
                   params)
                .empty();
}

// Compares with =, so a null value finds nothing.
bool Query::keyHeld(int key, const Value& value) {
    return !select("SELECT 1 FROM " + utf8ToCp1251(tableName(), name()) + " WHERE " +
                       cp1251Column(key) + "=?",
                   {value})
                .empty();
}

void Query::refuseChanged() const {
    throw RowChangedError(name() + ": " +
                          translate("baza", "The record was changed by another user").shown());
}

unsigned long long Query::send(const std::string& sql, const std::vector<Value>& params, Row& row,
                               const std::vector<Value>* sentValues) {
    // Outside the try block: an error raised here leaves the row without an in-flight record. The
    // session id is taken before executing, because settling later needs the id of the session
    // that ran the statement.
    PreparedStatement& stmt = prepared(sql);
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

// The primaryKey test matters for a table without a key: keyFields() then falls back to ordinary
// columns and may also return exactly one.
int Query::claimingKey() const {
    if (!claimsNewKeys_)
        return -1;
    const std::vector<int> keys = keyFields();
    if (keys.size() != 1 || !fields_[keys[0]].primaryKey || !fields_[keys[0]].autoIncrement)
        return -1;
    return keys[0];
}

// With a highest key of 41 and a counter of 45 the result is 45; for an empty table without a
// counter it is 1. Nothing is reserved on the server, so another client can take the number first;
// writeInsert() handles that duplicate.
std::string Query::nextFreeKey(int key) {
    const FieldInfo& field = fields_[key];
    // Above every row and the table's counter, so that a key once given (to a
    // row deleted since) is not given again.
    const auto found =
        select("SELECT GREATEST(COALESCE(MAX(" + cp1251Column(key) +
                   "),0)+1,COALESCE((SELECT AUTO_INCREMENT FROM information_schema.TABLES WHERE "
                   "TABLE_SCHEMA=COALESCE(NULLIF(?,''),DATABASE()) AND TABLE_NAME=?),0)) FROM " +
                   utf8ToCp1251(tableName(), name()),
               {utf8ToCp1251(field.database, name()), utf8ToCp1251(field.table, name())});
    if (found.empty() || !found.front().at(0))
        fail(translate("baza", "Cannot apply updates: no free key for a new record"));
    return *found.front().at(0);
}

void Query::writeInsert(Row& row) {
    const std::string table = utf8ToCp1251(tableName(), name());
    const int key = claimingKey();
    const bool claims = key >= 0 && !row.values[key];
    // A claim taken by another row meanwhile is given up for the next free key.
    constexpr int kClaims = 20;
    for (int attempt = 1;; ++attempt) {
        // The claimed key goes into this copy only. The row's own key stays empty until the insert
        // succeeds, so a later attempt still sees a row that claims.
        std::vector<Value> sent = row.values;
        if (claims) {
            // A claim left from an earlier failed attempt, or restored by settleClaimedInsert(),
            // is used again instead of asking for a new one.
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
        // When every value is null both lists are empty, and the server accepts () VALUES () as a
        // row made of defaults.
        const std::string sql = "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")";
        try {
            send(sql, params, row, &sent);
        } catch (const DbError& error) {
            // A duplicate of another unique column is the operator's to mend.
            if (!claims || error.code() != server_error::kDuplicateKey ||
                statement_.connection().isLost() || attempt == kClaims ||
                !keyHeld(key, row.claimed))
                throw;
            // Reached only when the claimed key itself is held by a row. The next pass claims
            // another; a duplicate on the twentieth attempt is thrown to the caller.
            row.claimed.reset();
            continue;
        }
        if (claims) {
            row.values[key] = row.claimed;
            row.claimed.reset();
            return;
        }
        // The same SQL text finds the cached statement that has just run, which holds the
        // generated id. Zero means none was generated, and a key given by the user is kept.
        const unsigned long long id = prepared(sql).insertId();
        for (int i : writableFields())
            if (fields_[i].autoIncrement && !row.values[i] && id != 0)
                row.values[i] = std::to_string(id);
        return;
    }
}

void Query::writeChange(Row& row) {
    switch (row.change) {
    case Change::Insert:
        writeInsert(row);
        return;
    case Change::Update:
        writeUpdate(row);
        return;
    case Change::Delete:
        writeDelete(row);
        return;
    case Change::None:
        return;
    }
}

// Sends only the columns that differ from the values read. Changing `name` from A to B in row 7
// under ByChangedColumns binds B, 7, A: the new value for SET, then the key and old value for
// WHERE.
void Query::writeUpdate(Row& row) {
    const std::string table = utf8ToCp1251(tableName(), name());
    const bool checked = updateMode_ == UpdateMode::ByChangedColumns;
    const bool byAllValues = foundByAllValues();
    std::vector<Value> params;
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
    // Nothing differs when an edit was put back, or when settleInFlight() found the update already
    // written and moved `original` up to it.
    if (set.empty())
        return;
    // The old values locate the row, so a changed key column is still searched by its former
    // value. Without a key, all old values are already compared and no exact list is added.
    const std::string where =
        whereRow(row.original, checked && !byAllValues ? changed : std::vector<int>{}, params);
    // The connection counts found rows: a row that already holds the values
    // counts as updated.
    if (send("UPDATE " + table + " SET " + set + where + (byAllValues ? " LIMIT 1" : ""), params,
             row) == 0) {
        // No row found also covers a row deleted meanwhile; in checked mode that is reported as a
        // changed record too.
        if (checked)
            refuseChanged();
        fail(translate("baza", "Update failed: the record was not found on the server"));
    }
}

// Under ByKey, deleting no row counts as success. Under ByChangedColumns, rowExists() is asked
// only after zero rows were deleted, and finding the key then means that other columns differ.
void Query::writeDelete(Row& row) {
    const std::string table = utf8ToCp1251(tableName(), name());
    const bool checked = updateMode_ == UpdateMode::ByChangedColumns;
    const bool byAllValues = foundByAllValues();
    std::vector<Value> params;
    const std::vector<int> all = checked && !byAllValues ? writableFields() : std::vector<int>{};
    const std::string where = whereRow(row.original, all, params);
    // A row that is already gone needs no deleting; one that another user
    // changed is not deleted.
    if (send("DELETE FROM " + table + where + (byAllValues ? " LIMIT 1" : ""), params, row) == 0 &&
        checked && rowExists(row.original))
        refuseChanged();
}

void Query::applyUpdates() {
    requireOpen();
    // Posting comes before the loop, so a record still being edited has its change queued and
    // written in this run.
    checkBrowseMode();
    refused_.reset();
    while (!pending_.empty()) {
        // A copy of the shared pointer keeps the row alive after it is unlisted and erased from
        // the queue.
        RowPtr row = pending_.front();
        try {
            if (row->inFlight)
                settleInFlight(*row);
            // Tested after settling, which may have turned an insert into an update, or a delete
            // into nothing left to do.
            if (row->change != Change::None)
                writeChange(*row);
        } catch (const DbError& error) {
            // After a lost connection (or none made) nothing is known of the
            // change yet.
            const bool clientError =
                error.code() >= kFirstClientError && error.code() <= kLastClientError;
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
        // Later edits are now compared with what the server holds, including a key it has just
        // given. The entry leaves the queue last, so an exception above keeps it at the front for
        // the next call.
        row->original = row->values;
        row->change = Change::None;
        pending_.erase(pending_.begin());
    }
}

} // namespace baza
