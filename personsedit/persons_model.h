// The one item model that the grid and the six edit fields share: a table view
// of PersonsList that follows the list's changes, so that all seven controls
// show the same current record in the same state. The vertical header is the
// record indicator.
#pragma once

#include "persons_list.h"

#include <QAbstractTableModel>
#include <QString>

namespace personsedit {

class PersonsModel : public QAbstractTableModel, private PersonsListObserver {
    Q_OBJECT
  public:
    explicit PersonsModel(PersonsList& list);
    ~PersonsModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    PersonsList& list() const { return list_; }
    // Whether a statement of the list is waiting for the server, the window's
    // events running meanwhile: nothing may change the list then.
    static bool serverWaiting();

    // Record indicator glyphs of the current row.
    static QString browseMark() { return QStringLiteral("\u25B6"); }
    static QString insertMark() { return QStringLiteral("*"); }
    static QString editMark() { return QStringLiteral("I"); }
    // One mask character per character of the text.
    static QString masked(const QString& text);
    static QChar maskCharacter();

  signals:
    // Controls holding text not yet taken into the record write it now.
    void updateRecord();
    // The current record or its state changed.
    void currentRecordChanged();

  private:
    // PersonsListObserver
    void writePendingText() override { emit updateRecord(); }
    void rowsAboutToChange() override { beginResetModel(); }
    void rowsChanged() override;
    void rowAboutToBeDropped(int row) override { beginRemoveRows({}, row, row); }
    void rowDropped() override { endRemoveRows(); }
    void rowValuesChanged(int row) override;
    void currentRecordMoved() override;

    PersonsList& list_;
};

} // namespace personsedit
