// The window "ЛИЦА": the persons as a grid and as six edit fields bound to the
// current person, with the save, new-person and delete buttons.
#pragma once

#include "persons_list.h"

#include <QWidget>

#include <memory>

class QKeyEvent;
class QLabel;
class QPushButton;

namespace personsedit {

class DbEdit;
class PersonsGrid;
class PersonsModel;

class TForm1 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm1(baza::ConnectionSettings settings = baza::ConnectionSettings::fromEnvironment(),
                    QWidget* parent = nullptr);
    ~TForm1() override;

    PersonsList& list() { return *list_; }

    void FormActivate();
    void Button1Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void DBEdit1KeyDown(QKeyEvent* key);
    void DBEdit2KeyDown(QKeyEvent* key);
    void DBEdit3KeyDown(QKeyEvent* key);
    void DBEdit4KeyDown(QKeyEvent* key);
    void DBEdit5KeyDown(QKeyEvent* key);
    void DBEdit6KeyDown(QKeyEvent* key);

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();
    // Enter (key code 13, any Shift/Ctrl/Alt) moves the focus to `next`.
    void enterMovesTo(QKeyEvent* key, QWidget* next);

    std::unique_ptr<PersonsList> list_;
    std::unique_ptr<PersonsModel> model_; // `DataSource1`
    bool activated_ = false;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    DbEdit* DBEdit1 = nullptr;
    DbEdit* DBEdit2 = nullptr;
    DbEdit* DBEdit3 = nullptr;
    DbEdit* DBEdit4 = nullptr;
    DbEdit* DBEdit5 = nullptr;
    DbEdit* DBEdit6 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    PersonsGrid* SMDBGrid1 = nullptr;
};

} // namespace personsedit
