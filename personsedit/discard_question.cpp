/*
 * Words the question about losing unsaved changes and asks it in a modal box. confirmDiscard()
 * takes its text from discardQuestion(), which joins a counted sentence with one that depends on
 * the action.
 */
#include "discard_question.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include <climits>

namespace personsedit {

QString discardQuestion(DiscardingAction action, size_t count) {
    // translate() takes the count as an int, so a larger size_t is held at INT_MAX instead of
    // turning negative.
    const int n = count > INT_MAX ? INT_MAX : static_cast<int>(count);
    // The plural form of the count ("1 незапишана промена", "2 незапишани
    // промени") is the translation's; "it" or "them" follows one change or more.
    const QString changes =
        QCoreApplication::translate("personsedit", "Unsaved changes: %n.", nullptr, n);
    // Taken from the unclamped count: 1 gives "it", 2 gives "them".
    const bool one = count == 1;
    QString what;
    if (action == DiscardingAction::Refresh)
        what = one ? QCoreApplication::translate("personsedit",
                                                 "Refreshing will discard it. Refresh the list?")
                   : QCoreApplication::translate("personsedit",
                                                 "Refreshing will discard them. Refresh the list?");
    else
        what = one ? QCoreApplication::translate("personsedit",
                                                 "Closing will discard it. Close the window?")
                   : QCoreApplication::translate("personsedit",
                                                 "Closing will discard them. Close the window?");
    return changes + "\n" + what;
}

bool confirmDiscard(QWidget* parent, DiscardingAction action, size_t count) {
    QMessageBox box(QMessageBox::Question,
                    QCoreApplication::translate("personsedit", "Confirmation"),
                    discardQuestion(action, count), QMessageBox::NoButton, parent);
    box.setObjectName("DiscardConfirmation");
    QPushButton* yes =
        box.addButton(QCoreApplication::translate("personsedit", "Yes"), QMessageBox::YesRole);
    QPushButton* no =
        box.addButton(QCoreApplication::translate("personsedit", "No"), QMessageBox::NoRole);
    // Enter or Esc keep the changes.
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    // The buttons are custom ones, so the answer is read by comparing the clicked button and not
    // from the result of exec(). Esc counts as a click on "No" and gives false.
    return box.clickedButton() == yes;
}

} // namespace personsedit
