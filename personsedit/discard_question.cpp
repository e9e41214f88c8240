#include "discard_question.h"

#include <QMessageBox>
#include <QPushButton>

namespace personsedit {

namespace {

// Macedonian takes the singular after numbers ending in 1, except 11.
bool singular(size_t count) {
    return count % 10 == 1 && count % 100 != 11;
}

} // namespace

QString discardQuestion(DiscardingAction action, size_t count) {
    const bool one = singular(count);
    const QString changes =
        one ? QString::fromUtf8("незапишана промена") : QString::fromUtf8("незапишани промени");
    // "ја" stands for one change, "ги" for more (21 included).
    const QString them = count == 1 ? QString::fromUtf8("ја") : QString::fromUtf8("ги");
    const QString what =
        action == DiscardingAction::Refresh
            ? QString::fromUtf8("Освежувањето ќе %1 отфрли. Да се освежи списокот?")
            : QString::fromUtf8("Затворањето ќе %1 отфрли. Да се затвори прозорецот?");
    return QString::fromUtf8("Има %1 %2.").arg(count).arg(changes) + "\n" + what.arg(them);
}

bool confirmDiscard(QWidget* parent, DiscardingAction action, size_t count) {
    QMessageBox box(QMessageBox::Question, QString::fromUtf8("Потврда"),
                    discardQuestion(action, count), QMessageBox::NoButton, parent);
    box.setObjectName("DiscardConfirmation");
    QPushButton* yes = box.addButton(QString::fromUtf8("Да"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QString::fromUtf8("Не"), QMessageBox::NoRole);
    // Enter or Esc keep the changes.
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

} // namespace personsedit
