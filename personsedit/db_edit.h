// An edit field bound to one column of the current person: shows the current
// record's value, puts the record into edit state when the operator types, and
// takes its text into the record when it loses the focus (or when the list
// asks the controls to write their pending text before a post).
//
// Not a QDataWidgetMapper: the mapper writes back only through its delegate
// and re-reads every mapped field on each model reset, so the first typed
// character, which starts the edit (and on an empty list a new record, a
// reset), would be lost, and the record would not enter edit state at the
// first keystroke; the field would need this class's hooks all the same.
#pragma once

#include <QLineEdit>

namespace personsedit {

class PersonsModel;

class DbEdit : public QLineEdit {
    Q_OBJECT
  public:
    DbEdit(PersonsModel& model, int column, QWidget* parent);

    int column() const { return column_; }
    // Takes the typed text into the current record.
    void flush();
    // Shows the current record's value; text typed into this field and not yet
    // taken in stays while the record is being edited.
    void refresh();

  protected:
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void typed();

    PersonsModel& model_;
    int column_;
    bool dirty_ = false;
    bool starting_ = false;
    // The current value could not be read; reported once.
    bool failing_ = false;
};

} // namespace personsedit
