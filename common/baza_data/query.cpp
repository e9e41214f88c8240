// The dataset's states: open, closed, browsing, inserting and editing; the
// rows as read and as changed in the cache; moving between them.
#include <baza_data/query.h>

#include <baza_data/db_error.h>
#include <baza_data/text_codec.h>

#include <algorithm>
#include <strings.h>

namespace baza {

Query::Query(Connection& connection, std::string name, std::vector<std::string> lines)
    : statement_(connection, std::move(name), std::move(lines)) {}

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

void Query::open() {
    if (open_)
        return;
    ResultSet result;
    statement_.run(result);
    adopt(std::move(result));
}

// The statement runs before close(), so an exception from it leaves the old rows, changes and
// position as they were. Once it succeeds, unsaved changes are gone.
void Query::reread() {
    requireOpen();
    ResultSet result;
    statement_.run(result);
    close();
    adopt(std::move(result));
}

void Query::adopt(ResultSet result) {
    fields_ = std::move(result.fields);
    rows_.clear();
    refused_.reset();
    for (auto& values : result.rows) {
        auto row = std::make_shared<Row>();
        row->order = rows_.size();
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

// On the last row the position stays and only eof_ is set: with three rows the third call leaves
// current_ at 2, so a loop until eof_ visits each row once.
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
    // Leaving the open record comes before the range check, so a bad index still posts or drops
    // it.
    checkBrowseMode();
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        fail("Record index out of range");
    current_ = row;
    eof_ = false;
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

// The new row is listed at once but is not in pending_ until post(), so cancel() has only to take
// it out of the list. Values set meanwhile go to buffer_.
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

// A row enters pending_ once and keeps its place there; a later change only replaces the kind, so
// an update followed by a delete leaves one entry, a Delete.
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
    // A new record is queued even when no field was set; an edit only when a value really differs
    // from the row.
    if (state_ == State::Insert) {
        row->values = buffer_;
        queueChange(row, Change::Insert);
    } else if (modified_ && buffer_ != row->values) {
        row->values = buffer_;
        // An edited row still queued as Insert stays an Insert, now with the newer values; an
        // Update would look for a row that the server may not have.
        queueChange(row, row->change == Change::Insert ? Change::Insert : Change::Update);
    }
    buffer_.clear();
    modified_ = false;
    state_ = State::Browse;
}

void Query::dropCurrentNewRecord() {
    rows_.erase(rows_.begin() + current_);
    // The next row has moved into the freed place. When the last one went, the position steps
    // back: from 3 to 2 with three rows left, and to -1 with none.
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
    // modified_ tells a record in which a field was set, which is posted, from an untouched one,
    // which is dropped without a trace in pending_.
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
    // Drops the open buffer first, which would otherwise be taken for the values of the row that
    // moves into this place.
    if (state_ == State::Edit)
        cancel();
    RowPtr row = rows_[current_];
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

size_t Query::unsavedChanges() const {
    if (!open_)
        return 0;
    // The open record is added when leaving it would queue one more row. With two queued rows, a
    // changed edit of a third gives 3, while an edit of one of the two stays at 2.
    size_t count = pending_.size();
    if (state_ == State::Insert && modified_)
        ++count;
    else if (state_ == State::Edit && modified_ && buffer_ != rows_[current_]->values &&
             rows_[current_]->change == Change::None)
        ++count;
    return count;
}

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
    // Keeps the position on the same record when an earlier one goes: position 3 becomes 2 when
    // row 1 is removed. If the current row itself goes, the next takes its place, or the previous
    // one at the end.
    if (current_ > index || current_ >= static_cast<int>(rows_.size()))
        --current_;
    eof_ = rows_.empty();
}

void Query::relist(const RowPtr& row) {
    if (std::find(rows_.begin(), rows_.end(), row) != rows_.end())
        return;
    // Before the first row that was read after it.
    const auto at = std::find_if(rows_.begin(), rows_.end(), [&](const RowPtr& r) {
        // Rows without a read position are passed over. Among orders 0, 1 and 3, a row of order 2
        // lands at index 2.
        return r->order != kNoOrder && r->order > row->order;
    });
    const int index = static_cast<int>(at - rows_.begin());
    rows_.insert(at, row);
    // A position at or behind the new place moves along with its record; in an empty list -1
    // becomes 0.
    if (current_ < 0 || current_ >= index)
        ++current_;
    eof_ = false;
}

void Query::forget(const RowPtr& row, bool keepListed) {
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
    cancel();
    if (current_ < 0)
        return;
    forget(rows_[current_]);
}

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
    // Only now, after the query has succeeded, are the edit and the queued change given up; an
    // exception above leaves both.
    cancel();
    // A new row found on the server after all stays listed; otherwise forget() unlists it, and the
    // unlist() below finds nothing more to do.
    forget(row, !found.empty());
    if (found.empty()) {
        unlist(row);
        return;
    }
    // Only the writable columns were selected; the others keep the values from row->original,
    // which forget() has just restored.
    for (size_t c = 0; c < columns.size(); ++c)
        row->values[columns[c]] = found.front().at(c);
    // What was just read becomes the state that a later forget() returns to and that the next
    // reread searches by.
    row->original = row->values;
}

bool isMissing(Query& probe) {
    // open() returns at once on an open query, so without this close the rows of the last run
    // would be counted.
    probe.close();
    probe.open();
    return probe.rowCount() == 0;
}

} // namespace baza
