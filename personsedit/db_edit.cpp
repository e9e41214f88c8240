#include "db_edit.h"

#include "persons_list.h"
#include "persons_model.h"

#include <baza_ui/error_report.h>

namespace personsedit {

DbEdit::DbEdit(PersonsModel& model, int column, QWidget* parent)
    : QLineEdit(parent), model_(model), column_(column) {
    connect(this, &QLineEdit::textEdited, this, &DbEdit::typed);
    connect(&model_, &PersonsModel::updateRecord, this, &DbEdit::flush);
    connect(&model_, &PersonsModel::currentRecordChanged, this, &DbEdit::refresh);
    connect(&model_, &PersonsModel::dataChanged, this, &DbEdit::refresh);
    connect(&model_, &PersonsModel::modelReset, this, &DbEdit::refresh);
    refresh();
}

void DbEdit::typed() {
    if (dirty_)
        return;
    // Starting the edit may reset the views; the typed text must survive it.
    starting_ = true;
    baza::runHandler([&] { model_.list().beginEdit(); });
    starting_ = false;
    dirty_ = true;
}

void DbEdit::flush() {
    // While the server works (the window losing the focus meanwhile) the text
    // waits; the next move or save takes it.
    if (!dirty_ || PersonsModel::serverWaiting())
        return;
    dirty_ = false;
    PersonsList& list = model_.list();
    baza::runHandler([&] { list.setFieldText(list.currentRow(), column_, text().toStdString()); });
}

void DbEdit::refresh() {
    if (starting_)
        return;
    PersonsList& list = model_.list();
    // Text typed and not yet taken in stays: whatever moves or drops the
    // record has every field write its text first, so a refresh that meets it
    // shows another field's value taken into the same record.
    if (dirty_ && list.isOpen() && list.state() != PersonsList::State::Browse)
        return;
    dirty_ = false;
    setReadOnly(!list.isOpen());
    const int row = list.currentRow();
    // A slot: an error (a column the table lacks) is reported, once until the
    // field can show a value again, and the field stays empty.
    baza::Value value;
    try {
        if (row >= 0) {
            value = list.value(row, column_);
            failing_ = false;
        }
    } catch (const std::exception& error) {
        if (!failing_) {
            failing_ = true;
            baza::reportError(error);
        }
    }
    const QString text = value ? QString::fromStdString(*value) : QString();
    if (text != this->text())
        setText(text);
}

void DbEdit::focusOutEvent(QFocusEvent* event) {
    flush();
    QLineEdit::focusOutEvent(event);
}

} // namespace personsedit
