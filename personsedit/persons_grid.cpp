/*
 * Shows the persons in a table and keeps its current row and the list's current record together. A
 * move by the operator arrives in currentChanged() and goes on to the list; a move by the list
 * arrives as a signal and reaches the table through followCurrentRecord(), with following_ keeping
 * the one from setting off the other. The delegate opens the cell editors, remembers the open one
 * so that its text can be committed on request, and passes certain keys back to the grid. Keys and
 * menu entries lead to the same operations of the list.
 */
#include "persons_grid.h"

#include "discard_question.h"
#include "persons_list.h"
#include "persons_model.h"

#include <baza_ui/error_report.h>
#include <baza_ui/window_waiter.h>

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include <set>

namespace personsedit {

namespace {

const char* const kLayoutKey = "SMDBGrid1/columnLayout";

bool isEnter(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

// Adds to the standard editor what the record needs: masking in the password column, the start of
// the edit on typing, and the pointer that commitOpenEditor() uses later.
QWidget* PersonsDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    QWidget* widget = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        line->setObjectName("SMDBGrid1Editor");
        if (index.column() == kPasswordColumn)
            line->setEchoMode(QLineEdit::Password);
        // Typing in a cell puts its record into edit state at once, as typing
        // into an edit field does; the text itself is taken on leaving the cell.
        if (const auto* model = qobject_cast<const PersonsModel*>(index.model())) {
            // The editor is the context of the connection, which therefore ends with it.
            // textEdited comes with every change the operator makes, so beginEdit() is also called
            // for a record already in edit state.
            PersonsList* list = &model->list();
            connect(line, &QLineEdit::textEdited, line,
                    [list] { baza::runHandler([list] { list->beginEdit(); }); });
        }
    }
    editor_ = widget;
    return widget;
}

// Forgets only the remembered editor: if a newer one was opened before the old one goes, editor_
// keeps pointing to the newer.
void PersonsDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    if (editor_ == editor)
        editor_ = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

bool PersonsDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || event->type() != QEvent::KeyPress)
        return QStyledItemDelegate::eventFilter(object, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (isEnter(key)) {
        // The commit must come before the close, or the typed text would be lost. EditNextItem
        // then opens the next cell, so Enter carries the operator through the cells in edit mode.
        emit commitData(widget);
        emit closeEditor(widget, QAbstractItemDelegate::EditNextItem);
        return true;
    }
    auto* grid = qobject_cast<PersonsGrid*>(parent());
    // Ctrl+Del is the grid's command, not the editor's word deletion.
    if (grid && key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)) {
        // The grid handles the key, its question included, before this call returns. The editor
        // may be gone by then, so nothing here touches it afterwards.
        QApplication::sendEvent(grid, key);
        return true;
    }
    // Esc in a cell without a pending edit (as in the cell that Enter moved to)
    // is the grid's Esc: the record's insert or edit is cancelled.
    auto* line = qobject_cast<QLineEdit*>(widget);
    // With typed text in the cell the first Esc goes to the base class, which drops that text and
    // closes the editor; a second Esc then reaches the grid and cancels the record.
    if (grid && line && key->key() == Qt::Key_Escape && !line->isModified()) {
        // Closed before the key goes on, so that commitOpenEditor() finds no editor if the list
        // asks for pending text.
        emit closeEditor(widget, QAbstractItemDelegate::RevertModelCache);
        QApplication::sendEvent(grid, key);
        return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

// The grid must be the delegate's parent: PersonsDelegate::eventFilter() finds it through parent()
// to hand over Ctrl+Del and Esc.
PersonsGrid::PersonsGrid(PersonsModel& model, QWidget* parent)
    : QTableView(parent), model_(model), delegate_(new PersonsDelegate(this)) {
    setModel(&model_);
    setItemDelegate(delegate_);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setTabKeyNavigation(true);
    setAlternatingRowColors(false);
    setShowGrid(true);
    setWordWrap(false);
    // Clipped, as the cells of the old grid were: an ellipsis would stand for
    // mask characters that are not there.
    setTextElideMode(Qt::ElideNone);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShadow(QFrame::Plain);

    QHeaderView* rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(20);
    rows->setDefaultSectionSize(20);
    rows->setFixedWidth(11);
    rows->setHighlightSections(false);
    QFont indicatorFont = rows->font();
    indicatorFont.setPixelSize(9);
    rows->setFont(indicatorFont);

    QHeaderView* titles = horizontalHeader();
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setSectionsMovable(true);
    titles->setHighlightSections(false);
    titles->setDefaultAlignment(Qt::AlignCenter);
    // Needs the model set above, since the header has no sections before. The index in
    // personsColumns() is the logical column.
    for (size_t i = 0; i < personsColumns().size(); ++i)
        setColumnWidth(static_cast<int>(i), personsColumns()[i].width);

    connect(&model_, &PersonsModel::currentRecordChanged, this, &PersonsGrid::followCurrentRecord);
    // A request for pending text reaches the open cell editor here, as it reaches the edit fields
    // through DbEdit::flush().
    connect(&model_, &PersonsModel::updateRecord, this, &PersonsGrid::commitOpenEditor);
    // During a reset or a removal of rows the view changes its current index by itself. The flag
    // keeps currentChanged() from passing that on to the list as a move by the operator, in the
    // middle of the list's own change.
    connect(&model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { following_ = true; });
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] { following_ = false; });
    connect(&model_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this] { following_ = true; });
    connect(&model_, &QAbstractItemModel::rowsRemoved, this, [this] { following_ = false; });
    // The signal covers the whole application, so focusMoved() has to sort out the moves that
    // concern this grid.
    connect(qApp, &QApplication::focusChanged, this, &PersonsGrid::focusMoved);
    buildMenu();
}

PersonsList& PersonsGrid::list() const {
    return model_.list();
}

void PersonsGrid::buildMenu() {
    menu_ = new QMenu(this);
    menu_->setObjectName("SMDBGrid1Menu");
    // The slot is copied into the connection, because the lambdas passed below are temporaries.
    // The result is that each entry made by this helper runs inside runHandler().
    auto add = [&](QMenu* menu, const char* text, auto&& slot) {
        QAction* action = menu->addAction(QString::fromUtf8(text));
        connect(action, &QAction::triggered, this, [this, slot] { baza::runHandler(slot); });
        return action;
    };
    add(menu_, "Add record", [this] { list().appendRecord(); });
    add(menu_, "Insert record", [this] { list().insertRecord(); });
    add(menu_, "Edit record", [this] { list().editRecord(); });
    add(menu_, "Delete record", [this] { confirmAndDelete(); });
    menu_->addSeparator();
    add(menu_, "Save changes", [this] { list().postRecord(); });
    add(menu_, "Discard changes", [this] { list().cancelRecord(); });
    add(menu_, "Refresh", [this] { confirmAndRefresh(); });
    // Shows what another user saved for this person, keeping the other changes.
    QAction* reread = menu_->addAction(rereadPersonCaption());
    reread->setObjectName("RereadPerson");
    connect(reread, &QAction::triggered, this, [this] {
        // Lives until the handler has returned; this is why the entry is connected by hand and not
        // through add().
        const baza::LongWork work;
        baza::runHandler([this] { list().rereadCurrent(); });
    });
    menu_->addSeparator();
    QMenu* select = menu_->addMenu("Select/Unselect records");
    add(select, "Select record", [this] {
        // Changes the selection alone: the current record stays the same.
        if (currentIndex().isValid())
            selectionModel()->select(currentIndex(),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    });
    add(select, "Select All records", [this] { selectAll(); });
    add(select, "UnSelect record", [this] {
        if (currentIndex().isValid())
            selectionModel()->select(currentIndex(),
                                     QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    });
    add(select, "UnSelect All records", [this] { clearSelection(); });
    menu_->addSeparator();
    add(menu_, "Save column layout", [this] { saveColumnLayout(); });
    add(menu_, "Restore column layout", [this] { restoreColumnLayout(); });
    menu_->addSeparator();
    // Nothing is attached to printing or exporting.
    menu_->addAction("Print ...");
    menu_->addAction("Export ...");
    menu_->addSeparator();
    add(menu_, "Setup...", [this] { setupColumns(); });
}

void PersonsGrid::contextMenuEvent(QContextMenuEvent* event) {
    menu_->exec(event->globalPos());
}

// The selection lists single cells, so a row turns up once for each of its columns. The set
// reduces them to one number per row in ascending order: rows 5 and 2 give {2, 5}.
std::vector<int> PersonsGrid::selectedRowNumbers() const {
    std::set<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        rows.insert(index.row());
    return {rows.begin(), rows.end()};
}

// The selected rows are deleted when there are two or more; with one or none it is the current
// record. The row numbers are read before the question and used after it.
void PersonsGrid::confirmAndDelete() {
    const std::vector<int> rows = selectedRowNumbers();
    const bool several = rows.size() > 1;
    QMessageBox box(QMessageBox::Question, "Confirm",
                    several ? "Do you really want to delete a selected records?"
                            : "Delete a record?",
                    QMessageBox::NoButton, this);
    box.setObjectName("DeleteConfirmation");
    QPushButton* yes = box.addButton("&Yes", QMessageBox::YesRole);
    box.addButton("&No", QMessageBox::NoRole);
    // Enter confirms here, unlike in confirmDiscard(), where it keeps the changes.
    box.setDefaultButton(yes);
    box.exec();
    if (box.clickedButton() != yes)
        return;
    if (several)
        list().deleteRows(rows);
    else
        list().deleteCurrent();
}

void PersonsGrid::confirmAndRefresh() {
    const size_t unsaved = list().unsavedChanges();
    // With nothing unsaved the question is skipped, which also keeps to confirmDiscard()'s
    // condition of a count above zero.
    if (unsaved > 0 && !confirmDiscard(this, DiscardingAction::Refresh, unsaved))
        return;
    // Created after the question, so it does not span the wait for the operator's answer.
    const baza::LongWork work;
    list().refresh();
}

// Box i stands for logical column i, so the boxes still match their columns after the operator has
// dragged the titles into another order. Nothing changes in the table until OK.
void PersonsGrid::setupColumns() {
    QDialog dialog(this);
    dialog.setObjectName("SetupDialog");
    dialog.setWindowTitle("Setup");
    auto* layout = new QVBoxLayout(&dialog);
    std::vector<QCheckBox*> boxes;
    for (size_t i = 0; i < personsColumns().size(); ++i) {
        auto* box = new QCheckBox(QString::fromUtf8(personsColumns()[i].title), &dialog);
        box->setObjectName(QString("SetupColumn%1").arg(i + 1));
        box->setChecked(!isColumnHidden(static_cast<int>(i)));
        layout->addWidget(box);
        boxes.push_back(box);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;
    for (size_t i = 0; i < boxes.size(); ++i)
        setColumnHidden(static_cast<int>(i), !boxes[i]->isChecked());
}

void PersonsGrid::saveColumnLayout() {
    QSettings settings("baza-tools", "personsedit");
    // The header's state holds the order, the widths and the hidden columns, so the choices made
    // in setupColumns() are saved with it.
    settings.setValue(kLayoutKey, horizontalHeader()->saveState());
}

void PersonsGrid::restoreColumnLayout() {
    QSettings settings("baza-tools", "personsedit");
    const QByteArray state = settings.value(kLayoutKey).toByteArray();
    // With nothing saved yet the array is empty and the present layout stays.
    if (!state.isEmpty())
        horizontalHeader()->restoreState(state);
}

void PersonsGrid::keyPressEvent(QKeyEvent* event) {
    // The modifiers must be none at all, so Insert on the numeric keypad, which carries the keypad
    // modifier, goes to the base class. Ctrl+Del below tests just the Ctrl bit and accepts Shift
    // as well.
    if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
        baza::runHandler([this] { list().insertRecord(); });
        return;
    }
    if (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier)) {
        baza::runHandler([this] { confirmAndDelete(); });
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // An open cell editor with a pending edit handles Esc itself (its edit
        // is dropped); one without passes Esc on to here. On the person whose
        // change a save refused, Esc drops that change.
        baza::runHandler([this] {
            // With nothing to drop, Esc does nothing, but it is still consumed.
            if (list().droppableChange() != PersonsList::DroppableChange::None)
                list().cancelRecord();
        });
        return;
    }
    if (isEnter(event)) {
        // moveCursor() steps over hidden columns and goes from the end of a row to the next one.
        // Setting the index calls currentChanged(), which moves the list when the row differs.
        const QModelIndex next = moveCursor(QAbstractItemView::MoveNext, Qt::NoModifier);
        if (next.isValid())
            setCurrentIndex(next);
        return;
    }
    QTableView::keyPressEvent(event);
}

// Passes a move in the table on to the list. A step within the row, as from column 1 to column 2
// of the current record, ends at the row comparison, so the list is not asked to move.
void PersonsGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // While the server works the list is not to be changed under it.
    if (following_ || PersonsModel::serverWaiting() || !current.isValid() ||
        current.row() == list().currentRow())
        return;
    baza::runHandler([&] { list().moveTo(current.row()); });
    // The list has the last word: if it did not end up on the wanted row, the table goes back to
    // the row the list is on.
    followCurrentRecord();
}

void PersonsGrid::followCurrentRecord() {
    const int row = list().currentRow();
    // No current record, or a row the model does not have: the table stays as it is.
    if (row < 0 || row >= model_.rowCount())
        return;
    const QModelIndex now = currentIndex();
    if (!now.isValid() || now.row() != row) {
        // The column is kept. Without a current cell it is the one shown leftmost, which may be
        // logical column 3 after dragging; a header without sections gives -1, which is raised to
        // 0 below.
        const int column = now.isValid() ? now.column() : horizontalHeader()->logicalIndex(0);
        following_ = true;
        // ClearAndSelect ends a selection of several rows: after the list moves to row 4, row 4
        // alone is selected. The flag around the call stops currentChanged() from sending the move
        // back to the list.
        selectionModel()->setCurrentIndex(model_.index(row, std::max(column, 0)),
                                          QItemSelectionModel::ClearAndSelect |
                                              QItemSelectionModel::Rows);
        following_ = false;
    }
    showCurrentRow();
}

void PersonsGrid::showCurrentRow() {
    if (currentIndex().isValid())
        scrollTo(currentIndex(), QAbstractItemView::EnsureVisible);
}

bool PersonsGrid::viewportEvent(QEvent* event) {
    // The base class takes in the new size first, so that scrollTo() works with the height that is
    // left.
    const bool handled = QTableView::viewportEvent(event);
    // The horizontal scroll bar coming up takes room from the rows.
    if (event->type() == QEvent::Resize)
        showCurrentRow();
    return handled;
}

// Commits without closing: the text goes to the model and the editor stays open for further
// typing.
void PersonsGrid::commitOpenEditor() {
    if (QWidget* editor = delegate_->editor())
        emit delegate_->commitData(editor);
}

// isAncestorOf() stops at window borders, so the cell editor and the headers count as held, while
// the menu and the dialogs do not, although the grid is their parent. Null gives false.
bool PersonsGrid::holds(QWidget* widget) const {
    return widget && (widget == this || isAncestorOf(widget));
}

// A step from a cell to DBEdit1 passes the tests and drops a new record that was left untouched. A
// confirmation box fails on its window, and a switch to another application gives a null target.
void PersonsGrid::focusMoved(QWidget* from, QWidget* to) {
    // Only a move to another control of this window leaves the grid; dialogs,
    // menus and other applications do not.
    if (!to || !holds(from) || holds(to) || to->window() != window() ||
        PersonsModel::serverWaiting())
        return;
    baza::runHandler([this] { list().dropUntouchedNewRecord(); });
}

} // namespace personsedit
