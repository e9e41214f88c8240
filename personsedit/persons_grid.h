// The data grid `SMDBGrid1`: the persons as a table over the shared model,
// edited in place, with the record indicator, the delete confirmation, the
// keys Insert, Ctrl+Del, Esc and Enter, and the context menu of record commands.
#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

class QLineEdit;
class QMenu;

namespace personsedit {

class PersonsList;
class PersonsModel;

// The cell editor: a password-echo editor in the password column; Enter moves
// on to the next cell as Tab does.
class PersonsDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    // The open cell editor, if any.
    QWidget* editor() const { return editor_; }

  protected:
    bool eventFilter(QObject* object, QEvent* event) override;

  private:
    mutable QPointer<QWidget> editor_;
};

class PersonsGrid : public QTableView {
    Q_OBJECT
  public:
    PersonsGrid(PersonsModel& model, QWidget* parent);

    // The menu command that reads the current person anew from the server.
    static QString rereadPersonCaption() {
        return QCoreApplication::translate("personsedit", "Refresh this person only");
    }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool viewportEvent(QEvent* event) override;

  private:
    // Ctrl+Del and "Delete record": asks, and deletes only on "&Yes".
    void confirmAndDelete();
    // "Refresh": with unsaved changes, asks first and refreshes only on "Да".
    void confirmAndRefresh();
    // "Setup...": which columns are shown.
    void setupColumns();
    // "Save column layout" and "Restore column layout", in the user's Qt settings.
    void saveColumnLayout();
    void restoreColumnLayout();
    PersonsList& list() const;
    void buildMenu();
    void followCurrentRecord();
    // Scrolls the current row fully into view.
    void showCurrentRow();
    void commitOpenEditor();
    void focusMoved(QWidget* from, QWidget* to);
    bool holds(QWidget* widget) const;
    std::vector<int> selectedRowNumbers() const;

    PersonsModel& model_;
    PersonsDelegate* delegate_;
    QMenu* menu_ = nullptr;
    bool following_ = false;
};

} // namespace personsedit
