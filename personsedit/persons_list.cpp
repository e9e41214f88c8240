#include "persons_list.h"

#include <algorithm>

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

const std::vector<PersonsColumn>& personsColumns() {
    static const std::vector<PersonsColumn> columns = {
        {"ime", "име", 100},      {"prezime", "презиме", 150}, {"mb", "ЕМБГ", 100},
        {"user", "корисник", 90}, {"password", "лозинка", 90}, {"status", "статус", 90},
    };
    return columns;
}

const char* const kConnectionName = "MyConnection1";
const char* const kQueryName = "MyQuery1";

const char* const kChangedElsewhereMessage =
    "Лицето е променето од друг корисник. Освежете за да ги видите промените.";

std::string changedElsewhereText(const std::string& firstName, const std::string& surname) {
    std::string name = firstName;
    if (!name.empty() && !surname.empty())
        name += ' ';
    return std::string(kChangedElsewhereMessage) + "\n" + name + surname;
}

PersonsList::PersonsList(baza::ConnectionSettings settings)
    : connection_(kConnectionName, "baza", baza::SqlMode::Strict, std::move(settings)),
      query_(connection_, kQueryName, {"select *", "FROM lica", "where id>2"}) {
    // The operator's pending changes outlive a server restart.
    connection_.setReconnects(true);
    // Never overwrite what another user changed since the list was read.
    query_.setUpdateMode(baza::Query::UpdateMode::ByChangedColumns);
}

PersonsList::~PersonsList() = default;

void PersonsList::setObserver(PersonsListObserver* observer) {
    observer_ = observer;
}

PersonsListObserver& PersonsList::observer() const {
    static NoObserver none;
    return observer_ ? *observer_ : none;
}

int PersonsList::fieldIndex(int column) const {
    return query_.fieldIndex(personsColumns().at(column).field);
}

baza::Value PersonsList::value(int row, int column) const {
    return query_.value(row, fieldIndex(column));
}

// A change that may add or remove rows: controls write their pending text
// first, the views are reset around it, also when it fails half-way.
template <class Change> void PersonsList::restructure(Change&& change) {
    observer().writePendingText();
    observer().rowsAboutToChange();
    try {
        change();
    } catch (...) {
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
        query_.rowCount(); // the closed-dataset error
        connection_.reconnectIfLost();
        try {
            query_.applyUpdates();
        } catch (const baza::RowChangedError&) {
            // The refused person becomes current, so that the fields show the
            // operator's version of what the other user changed.
            const int row = query_.refusedRow();
            if (row < 0)
                throw baza::DbError(kChangedElsewhereMessage);
            query_.moveTo(row);
            std::string text = kChangedElsewhereMessage;
            try {
                text = changedElsewhereText(value(row, 0).value_or(""), value(row, 1).value_or(""));
            } catch (const baza::DbError&) {
                // A table without the name columns: the refusal without the name.
            }
            throw baza::DbError(text);
        }
        query_.reread();
    });
}

void PersonsList::refresh() {
    baza::Value id;
    if (isOpen() && currentRow() >= 0 && state() != State::Insert)
        id = query_.field("id");
    restructure([&] {
        query_.rowCount(); // the closed-dataset error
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

bool PersonsList::currentIsRefused() const {
    return isOpen() && currentRow() >= 0 && currentRow() == query_.refusedRow();
}

void PersonsList::rereadCurrent() {
    restructure([&] {
        query_.rowCount(); // the closed-dataset error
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
    observer().currentRecordMoved();
}

void PersonsList::postRecord() {
    // Posting settles: an untouched new record is never kept.
    restructure([&] {
        query_.rowCount(); // the closed-dataset error
        query_.checkBrowseMode();
    });
}

void PersonsList::cancelRecord() {
    restructure([&] {
        if (state() == State::Browse && currentIsRefused())
            query_.revertCurrent();
        else
            query_.cancel();
    });
}

void PersonsList::deleteRows(std::vector<int> rows) {
    restructure([&] {
        query_.rowCount(); // the closed-dataset error
        if (state() == State::Insert && !query_.modified()) {
            const int dropped = currentRow();
            query_.cancel();
            std::erase(rows, dropped);
            for (int& row : rows)
                if (row > dropped)
                    --row;
        } else {
            query_.checkBrowseMode();
        }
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

void PersonsList::moveTo(int row) {
    if (isOpen() && row == currentRow())
        return;
    observer().writePendingText();
    if (isOpen() && state() == State::Insert && !query_.modified()) {
        // The untouched new record goes; rows behind it move up by one.
        const int dropped = currentRow();
        observer().rowAboutToBeDropped(dropped);
        query_.cancel();
        observer().rowDropped();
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

void PersonsList::dropUntouchedNewRecord() {
    if (!isOpen())
        return;
    observer().writePendingText();
    if (state() != State::Insert || query_.modified())
        return;
    observer().rowAboutToBeDropped(currentRow());
    query_.cancel();
    observer().rowDropped();
    observer().currentRecordMoved();
}

void PersonsList::beginEdit() {
    if (isOpen() && state() != State::Browse)
        return;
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
    if (query_.value(currentRow(), index).value_or(std::string()) == text)
        return;
    if (state() == State::Browse)
        query_.edit();
    query_.setValue(index, text);
    observer().rowValuesChanged(currentRow());
}

} // namespace personsedit
