/*
 * Presents the list to Qt's views and turns the list's notices into model signals. Reads go from
 * data() to PersonsList::value(), and writes from setData() to setFieldText(), whose notice comes
 * back through rowValuesChanged() and repaints the row. Whatever moves or changes the record ends
 * in currentRecordMoved(), which refreshes the indicator and emits currentRecordChanged(). The
 * model holds the list by reference and registers as its observer, so the list must outlive it.
 */
#include "persons_model.h"

#include <baza_ui/error_report.h>
#include <baza_ui/window_waiter.h>

#include <QApplication>
#include <QStyle>

namespace personsedit {

PersonsModel::PersonsModel(PersonsList& list) : list_(list) {
    setObjectName("DataSource1");
    list_.setObserver(this);
}

// Signs off, so that the list does not notify a destroyed model.
PersonsModel::~PersonsModel() {
    list_.setObserver(nullptr);
}

int PersonsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : list_.rowCount();
}

int PersonsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(personsColumns().size());
}

// With another kind of waiter installed the cast gives null and the answer is false; only a
// WindowWaiter lets the window's events run during a wait.
bool PersonsModel::serverWaiting() {
    const auto* waiter = dynamic_cast<const baza::WindowWaiter*>(&baza::ioWaiter());
    return waiter && waiter->isWaiting();
}

QChar PersonsModel::maskCharacter() {
    // The same character the password edit fields show.
    return QChar(QApplication::style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter));
}

QString PersonsModel::masked(const QString& text) {
    return QString(text.size(), maskCharacter());
}

QVariant PersonsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // Called by the views, where no exception may pass: a value that cannot be
    // read (a column the table lacks) is shown empty; the edit fields report it.
    baza::Value value;
    try {
        value = list_.value(index.row(), index.column());
    } catch (const std::exception&) {
        return {};
    }
    const QString text = value ? QString::fromStdString(*value) : QString();
    // Only the displayed text is masked. The edit role returns the real text, which an editor
    // needs as its starting value.
    if (role == Qt::DisplayRole && index.column() == kPasswordColumn)
        return masked(text);
    return text;
}

bool PersonsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Nothing is taken into the list while the server works on it.
    if (!index.isValid() || role != Qt::EditRole || serverWaiting())
        return false;
    // Called by the grid's cell editor: an error is the operator's error box.
    bool taken = false;
    baza::runHandler([&] {
        list_.setFieldText(index.row(), index.column(), value.toString().toStdString());
        // Reached only when setFieldText() has not thrown, so a refused value returns false.
        // Unchanged text counts as taken.
        taken = true;
    });
    return taken;
}

QVariant PersonsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columnCount())
            return {};
        return QString::fromUtf8(personsColumns()[section].title);
    }
    // Only the current row carries a mark; the others get an empty text, not a row number.
    if (section != list_.currentRow())
        return QString();
    switch (list_.state()) {
    case PersonsList::State::Insert:
        return insertMark();
    case PersonsList::State::Edit:
        return editMark();
    case PersonsList::State::Browse:
        break;
    }
    return browseMark();
}

Qt::ItemFlags PersonsModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

void PersonsModel::rowsChanged() {
    // The reset must end first: views lose their current index in a reset, and the signal that
    // follows lets them take up the list's current record on the new rows.
    endResetModel();
    currentRecordMoved();
}

void PersonsModel::rowValuesChanged(int row) {
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    // A first change also turns the record from browse to edit state, so the indicator has to
    // follow the values.
    currentRecordMoved();
}

void PersonsModel::currentRecordMoved() {
    // Refreshes the whole header, since the row that loses its mark is not known here. With no
    // rows the last section would be -1, so nothing is emitted.
    if (rowCount() > 0)
        emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
    emit currentRecordChanged();
}

} // namespace personsedit
