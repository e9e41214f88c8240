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

const char* const kChangedElsewhereMessage =
    "Лицето е променето од друг корисник. Освежете за да ги видите промените.";

PersonsList::PersonsList(baza::ConnectionSettings settings)
    : MyConnection1("MyConnection1", "baza", baza::SqlMode::Strict, std::move(settings)),
      MyQuery1(MyConnection1, "MyQuery1", {"select *", "FROM lica", "where id>2"}) {
    // The operator's pending changes outlive a server restart.
    MyConnection1.setReconnects(true);
    // Never overwrite what another user changed since the list was read.
    MyQuery1.setUpdateMode(baza::Query::UpdateMode::ByChangedColumns);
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
    return MyQuery1.fieldIndex(personsColumns().at(column).field);
}

baza::Value PersonsList::value(int row, int column) const {
    return MyQuery1.value(row, fieldIndex(column));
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
        MyQuery1.open();
        MyQuery1.append();
    });
}

void PersonsList::newPerson() {
    restructure([&] { MyQuery1.append(); });
}

void PersonsList::deleteCurrent() {
    restructure([&] { MyQuery1.deleteRow(); });
}

void PersonsList::save() {
    restructure([&] {
        MyQuery1.rowCount(); // the closed-dataset error
        MyConnection1.reconnectIfLost();
        try {
            MyQuery1.applyUpdates();
        } catch (const baza::RowChangedError&) {
            throw baza::DbError(kChangedElsewhereMessage);
        }
        MyQuery1.reread();
    });
}

void PersonsList::refresh() {
    baza::Value id;
    if (isOpen() && currentRow() >= 0 && state() != State::Insert)
        id = MyQuery1.field("id");
    restructure([&] {
        MyQuery1.rowCount(); // the closed-dataset error
        MyConnection1.reconnectIfLost();
        MyQuery1.reread();
        if (!id)
            return;
        const int idIndex = MyQuery1.fieldIndex("id");
        for (int row = 0; row < MyQuery1.rowCount(); ++row)
            if (MyQuery1.value(row, idIndex) == id) {
                MyQuery1.moveTo(row);
                break;
            }
    });
}

void PersonsList::insertRecord() {
    restructure([&] { MyQuery1.insert(); });
}

void PersonsList::editRecord() {
    observer().writePendingText();
    MyQuery1.edit();
    observer().currentRecordMoved();
}

void PersonsList::postRecord() {
    // Posting settles: an untouched new record is never kept.
    restructure([&] {
        MyQuery1.rowCount(); // the closed-dataset error
        MyQuery1.checkBrowseMode();
    });
}

void PersonsList::cancelRecord() {
    restructure([&] { MyQuery1.cancel(); });
}

void PersonsList::deleteRows(std::vector<int> rows) {
    restructure([&] {
        MyQuery1.rowCount(); // the closed-dataset error
        if (state() == State::Insert && !MyQuery1.modified()) {
            const int dropped = currentRow();
            MyQuery1.cancel();
            std::erase(rows, dropped);
            for (int& row : rows)
                if (row > dropped)
                    --row;
        } else {
            MyQuery1.checkBrowseMode();
        }
        std::sort(rows.begin(), rows.end(), std::greater<>());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        for (int row : rows) {
            if (row < 0 || row >= MyQuery1.rowCount())
                continue;
            MyQuery1.moveTo(row);
            MyQuery1.deleteRow();
        }
    });
}

void PersonsList::moveTo(int row) {
    if (isOpen() && row == currentRow())
        return;
    observer().writePendingText();
    if (isOpen() && state() == State::Insert && !MyQuery1.modified()) {
        // The untouched new record goes; rows behind it move up by one.
        const int dropped = currentRow();
        observer().rowAboutToBeDropped(dropped);
        MyQuery1.cancel();
        observer().rowDropped();
        if (row > dropped)
            --row;
    } else if (isOpen() && state() != State::Browse) {
        const int posted = currentRow();
        MyQuery1.post();
        observer().rowValuesChanged(posted);
    }
    MyQuery1.moveTo(row);
    observer().currentRecordMoved();
}

void PersonsList::dropUntouchedNewRecord() {
    if (!isOpen())
        return;
    observer().writePendingText();
    if (state() != State::Insert || MyQuery1.modified())
        return;
    observer().rowAboutToBeDropped(currentRow());
    MyQuery1.cancel();
    observer().rowDropped();
    observer().currentRecordMoved();
}

void PersonsList::beginEdit() {
    if (isOpen() && state() != State::Browse)
        return;
    if (isOpen() && MyQuery1.rowCount() == 0) {
        restructure([&] { MyQuery1.append(); });
        return;
    }
    MyQuery1.edit();
    observer().currentRecordMoved();
}

void PersonsList::setFieldText(int row, int column, const std::string& text) {
    if (row != currentRow())
        moveTo(row);
    const int index = fieldIndex(column);
    if (MyQuery1.value(currentRow(), index).value_or(std::string()) == text)
        return;
    if (state() == State::Browse)
        MyQuery1.edit();
    MyQuery1.setValue(index, text);
    observer().rowValuesChanged(currentRow());
}

} // namespace personsedit
