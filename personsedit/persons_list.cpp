#include "persons_list.h"

#include "persons_model.h"

#include <algorithm>

namespace personsedit {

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
      MyQuery1(MyConnection1, "MyQuery1", {"select *", "FROM lica", "where id>2"}),
      model_(std::make_unique<PersonsModel>(*this)) {
    // The operator's pending changes outlive a server restart.
    MyConnection1.setReconnects(true);
    // Never overwrite what another user changed since the list was read.
    MyQuery1.setUpdateMode(baza::Query::UpdateMode::ByChangedColumns);
}

PersonsList::~PersonsList() = default;

int PersonsList::fieldIndex(int column) const {
    return MyQuery1.fieldIndex(personsColumns().at(column).field);
}

baza::Value PersonsList::value(int row, int column) const {
    return MyQuery1.value(row, fieldIndex(column));
}

// A change that may add or remove rows: controls write their pending text
// first, the views are reset around it, also when it fails half-way.
template <class Change> void PersonsList::restructure(Change&& change) {
    model_->announceUpdateRecord();
    model_->beginRestructure();
    try {
        change();
    } catch (...) {
        model_->endRestructure();
        throw;
    }
    model_->endRestructure();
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
    model_->announceUpdateRecord();
    MyQuery1.edit();
    model_->recordMoved();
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
    model_->announceUpdateRecord();
    if (isOpen() && state() == State::Insert && !MyQuery1.modified()) {
        // The untouched new record goes; rows behind it move up by one.
        const int dropped = currentRow();
        model_->beginDropRow(dropped);
        MyQuery1.cancel();
        model_->endDropRow();
        if (row > dropped)
            --row;
    } else if (isOpen() && state() != State::Browse) {
        const int posted = currentRow();
        MyQuery1.post();
        model_->rowChanged(posted);
    }
    MyQuery1.moveTo(row);
    model_->recordMoved();
}

void PersonsList::dropUntouchedNewRecord() {
    if (!isOpen())
        return;
    model_->announceUpdateRecord();
    if (state() != State::Insert || MyQuery1.modified())
        return;
    model_->beginDropRow(currentRow());
    MyQuery1.cancel();
    model_->endDropRow();
    model_->recordMoved();
}

void PersonsList::beginEdit() {
    if (isOpen() && state() != State::Browse)
        return;
    if (isOpen() && MyQuery1.rowCount() == 0) {
        restructure([&] { MyQuery1.append(); });
        return;
    }
    MyQuery1.edit();
    model_->recordMoved();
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
    model_->rowChanged(currentRow());
}

} // namespace personsedit
