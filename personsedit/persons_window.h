// The window "ЛИЦА" (form `Form1`): the persons as a grid and as six edit
// fields bound to the current person, with the save, new-person and delete
// buttons. It builds the controls and hands each event to the persons list.
#pragma once

#include "persons_list.h"

#include <baza_ui/first_activation.h>

#include <QWidget>

#include <array>
#include <memory>

class QCloseEvent;
class QKeyEvent;
class QPushButton;

namespace personsedit {

class DbEdit;
class PersonsGrid;
class PersonsModel;

class PersonsWindow : public QWidget {
    Q_OBJECT
  public:
    explicit PersonsWindow(
        baza::ConnectionSettings settings = baza::ConnectionSettings::fromEnvironment(),
        QWidget* parent = nullptr);
    ~PersonsWindow() override;

  protected:
    bool event(QEvent* event) override;
    // With unsaved changes, closing asks first; "Не" keeps the window open.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();

    // The form's activation event (FormActivate), once per run: open the list
    // and start a new person.
    void onFirstActivation();
    // "запиши" (`Button1`).
    void onSaveClicked();
    // "нов корисник" (`BitBtn1`).
    void onNewPersonClicked();
    // "бриши" (`BitBtn2`).
    void onDeleteClicked();
    // A key in one of the edit fields (DBEdit1KeyDown ... DBEdit6KeyDown):
    // Enter, whatever Shift, Ctrl or Alt, moves the focus along the fields to
    // "запиши"; the key is not consumed.
    void onFieldKeyPressed(int field, QKeyEvent* key);

    std::unique_ptr<PersonsList> list_;
    std::unique_ptr<PersonsModel> model_; // `DataSource1`
    baza::FirstActivation firstActivation_;
    // `DBEdit1` ... `DBEdit6`, in the order of personsColumns().
    std::array<DbEdit*, 6> fields_{};
    QPushButton* saveButton_ = nullptr;      // `Button1`
    QPushButton* newPersonButton_ = nullptr; // `BitBtn1`
    QPushButton* deleteButton_ = nullptr;    // `BitBtn2`
    PersonsGrid* grid_ = nullptr;            // `SMDBGrid1`
};

} // namespace personsedit
