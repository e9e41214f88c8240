#include "query.h"

#include "connection.h"
#include "db_error.h"
#include "text_codec.h"

#include <algorithm>
#include <strings.h>

namespace baza {

namespace {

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

Query::~Query() = default;

void Query::fail(const std::string& what) const {
    throw DbError(name() + ": " + what);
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

void Query::open() {
    if (open_)
        return;
    ResultSet result;
    statement_.run(result);
    fields_ = std::move(result.fields);
    rows_.clear();
    for (auto& values : result.rows) {
        auto row = std::make_shared<Row>();
        row->original = values;
        row->values = std::move(values);
        rows_.push_back(std::move(row));
    }
    pending_.clear();
    open_ = true;
    state_ = State::Browse;
    modified_ = false;
    current_ = rows_.empty() ? -1 : 0;
    eof_ = rows_.empty();
}

void Query::close() {
    open_ = false;
    fields_.clear();
    rows_.clear();
    pending_.clear();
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
    if (current_ + 1 < static_cast<int>(rows_.size()))
        ++current_;
    else
        eof_ = true;
}

void Query::moveTo(int row) {
    requireOpen();
    if (row == current_)
        return;
    // An untouched new record is dropped on the way; the rows behind it move up.
    if (state_ == State::Insert && !modified_ && current_ < row)
        --row;
    checkBrowseMode();
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        fail("Record index out of range");
    current_ = row;
    eof_ = false;
}

int Query::fieldCount() const {
    requireOpen();
    return static_cast<int>(fields_.size());
}

const FieldInfo& Query::fieldInfo(int index) const {
    requireOpen();
    return fields_.at(index);
}

int Query::fieldIndex(const std::string& name) const {
    requireOpen();
    for (size_t i = 0; i < fields_.size(); ++i)
        if (strcasecmp(fields_[i].name.c_str(), name.c_str()) == 0)
            return static_cast<int>(i);
    fail("Field '" + name + "' not found");
}

Value Query::field(const std::string& name) const {
    const int index = fieldIndex(name);
    if (current_ < 0)
        return std::nullopt;
    return value(current_, index);
}

Value Query::value(int row, int fieldIndex) const {
    requireOpen();
    if (state_ != State::Browse && row == current_)
        return buffer_.at(fieldIndex);
    return rows_.at(row)->values.at(fieldIndex);
}

void Query::edit() {
    requireOpen();
    if (state_ != State::Browse)
        return;
    if (current_ < 0)
        fail("Cannot perform this operation on an empty dataset");
    buffer_ = rows_[current_]->values;
    modified_ = false;
    state_ = State::Edit;
}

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
    startInsert(current_ < 0 ? 0 : current_);
}

void Query::setField(const std::string& name, Value value) {
    setValue(fieldIndex(name), std::move(value));
}

void Query::setValue(int fieldIndex, Value value) {
    requireEditing();
    buffer_.at(fieldIndex) = std::move(value);
    modified_ = true;
}

void Query::queueChange(const RowPtr& row, Change change) {
    const bool queued = row->change != Change::None;
    row->change = change;
    if (!queued)
        pending_.push_back(row);
}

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
        queueChange(row, row->change == Change::Insert ? Change::Insert : Change::Update);
    }
    buffer_.clear();
    modified_ = false;
    state_ = State::Browse;
}

void Query::dropCurrentNewRecord() {
    rows_.erase(rows_.begin() + current_);
    if (current_ >= static_cast<int>(rows_.size()))
        current_ = static_cast<int>(rows_.size()) - 1;
    eof_ = rows_.empty();
}

void Query::cancel() {
    requireOpen();
    if (state_ == State::Insert)
        dropCurrentNewRecord();
    buffer_.clear();
    modified_ = false;
    state_ = State::Browse;
}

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
    if (state_ == State::Edit)
        cancel();
    RowPtr row = rows_[current_];
    if (row->change == Change::Insert) {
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

void Query::cancelUpdates() {
    requireOpen();
    cancel();
    // Restore the rows as they were read: undo edits, bring back deletions,
    // drop inserts.
    for (const RowPtr& row : pending_) {
        if (row->change == Change::Insert)
            rows_.erase(std::remove(rows_.begin(), rows_.end(), row), rows_.end());
        else if (row->change == Change::Delete)
            rows_.push_back(row);
        row->values = row->original;
        row->change = Change::None;
    }
    pending_.clear();
    current_ = rows_.empty() ? -1 : std::min(std::max(current_, 0), int(rows_.size()) - 1);
    eof_ = rows_.empty();
}

std::string Query::tableName() const {
    for (const FieldInfo& f : fields_)
        if (!f.table.empty())
            return (f.database.empty() ? "" : quoteName(f.database) + ".") + quoteName(f.table);
    fail("Cannot apply updates: the query reads no table");
}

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

PreparedStatement& Query::prepared(const std::string& sql) {
    Connection& connection = statement_.connection();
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

void Query::writeChange(Row& row) {
    const std::string table = utf8ToCp1251(tableName(), name());
    auto column = [&](int i) { return utf8ToCp1251(quoteName(fields_[i].column), name()); };
    auto param = [&](int i, const Value& v) -> Value {
        if (!v)
            return std::nullopt;
        return utf8ToCp1251(*v, "Field '" + fields_[i].name + "'");
    };

    std::string sql;
    std::vector<Value> params;
    const std::vector<int> keys = keyFields();
    const bool byAllValues =
        std::none_of(keys.begin(), keys.end(), [&](int i) { return fields_[i].primaryKey; });
    auto where = [&]() {
        std::string w = " WHERE ";
        for (size_t k = 0; k < keys.size(); ++k) {
            if (k)
                w += " AND ";
            w += column(keys[k]) + "<=>?";
            params.push_back(param(keys[k], row.original[keys[k]]));
        }
        return byAllValues ? w + " LIMIT 1" : w;
    };

    if (row.change == Change::Insert) {
        std::string names, marks;
        for (int i : writableFields()) {
            if (!row.values[i])
                continue; // left to the column's default or auto-increment
            if (!names.empty()) {
                names += ',';
                marks += ',';
            }
            names += column(i);
            marks += '?';
            params.push_back(param(i, row.values[i]));
        }
        sql = "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")";
        PreparedStatement& stmt = prepared(sql);
        stmt.execute(params);
        for (int i : writableFields())
            if (fields_[i].autoIncrement && !row.values[i] && stmt.insertId() != 0)
                row.values[i] = std::to_string(stmt.insertId());
        return;
    }
    if (row.change == Change::Update) {
        std::string set;
        for (int i : writableFields()) {
            if (row.values[i] == row.original[i])
                continue;
            if (!set.empty())
                set += ',';
            set += column(i);
            set += "=?";
            params.push_back(param(i, row.values[i]));
        }
        if (set.empty())
            return;
        sql = "UPDATE " + table + " SET " + set;
        sql += where();
        if (prepared(sql).execute(params) == 0)
            fail("Update failed: the record was not found on the server");
        return;
    }
    sql = "DELETE FROM " + table;
    sql += where();
    // A row that is already gone needs no deleting.
    prepared(sql).execute(params);
}

void Query::applyUpdates() {
    requireOpen();
    checkBrowseMode();
    while (!pending_.empty()) {
        RowPtr row = pending_.front();
        writeChange(*row);
        row->original = row->values;
        row->change = Change::None;
        pending_.erase(pending_.begin());
    }
}

bool isMissing(Query& probe) {
    probe.close();
    probe.open();
    return probe.rowCount() == 0;
}

} // namespace baza
