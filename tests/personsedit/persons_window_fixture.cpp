/*
 * Drives the persons window through focus, key events, menu actions and message boxes, and reads
 * back what its grid shows. SetUp reloads the persons and points the user settings at the test's
 * own directory; start then creates the form in which the other helpers look up their widgets.
 * Typed text goes to whatever has the focus, so the focus must be placed first. A message box is
 * answered by a timer armed before the action that opens it.
 */
#include "persons_window_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QTest>
#include <QTimer>

namespace personsedit::test {

void typeText(const QString& text) {
    for (const QChar ch : text) {
        QWidget* target = QApplication::focusWidget();
        QTest::sendKeyEvent(QTest::Press, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

void PersonsWindowTest::SetUp() {
    loadPersons(admin);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
}

// Waits until the window is active because QApplication::focusWidget, where typeText sends its
// keys, is null while no window of the program has the focus.
void PersonsWindowTest::start(baza::ConnectionSettings settings) {
    form = std::make_unique<PersonsWindow>(std::move(settings));
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
}

int PersonsWindowTest::markedRow() {
    for (int row = 0; row < grid()->model()->rowCount(); ++row)
        if (!indicator(row).isEmpty())
            return row;
    return -1;
}

QString PersonsWindowTest::mark() {
    const int row = markedRow();
    return row < 0 ? QString() : indicator(row);
}

QString PersonsWindowTest::markOf(State state) {
    switch (state) {
    case State::Insert:
        return PersonsModel::insertMark();
    case State::Edit:
        return PersonsModel::editMark();
    case State::Browse:
        break;
    }
    return PersonsModel::browseMark();
}

size_t PersonsWindowTest::pendingShown() {
    QString seen;
    answerNextBox("Не", &seen);
    menuAction("Refresh")->trigger();
    // The answering timer goes off now when no question came; the window
    // gets the focus back from the question's box.
    QApplication::processEvents();
    QWidget* focused = QApplication::focusWidget();
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // Puts the focus back where the question left it, so that a test can go on typing after a
    // count.
    if (focused && QApplication::focusWidget() != focused)
        focused->setFocus();
    if (seen.isEmpty())
        return 0;
    // The count is the second word of the question. In a text of the form "Xx 3 yyy", from is 3,
    // the next space is at 4, and mid(3, 1) gives "3".
    const int from = seen.indexOf(' ') + 1;
    return seen.mid(from, seen.indexOf(' ', from) - from).toULong();
}

QAction* PersonsWindowTest::menuAction(const QString& text) {
    auto* menu = grid()->findChild<QMenu*>("SMDBGrid1Menu");
    QList<QMenu*> menus = menu->findChildren<QMenu*>();
    // findChildren returns descendants without the menu itself, so it is added to have its own
    // actions searched too.
    menus << menu;
    for (QMenu* menu : menus)
        for (QAction* action : menu->actions())
            if (action->text() == text)
                return action;
    return nullptr;
}

void PersonsWindowTest::type(int n, const QString& text) {
    edit(n)->setFocus();
    typeText(text);
}

void PersonsWindowTest::gridCurrent(int row, int column) {
    grid()->setFocus();
    grid()->setCurrentIndex(grid()->model()->index(row, column));
}

void PersonsWindowTest::answerNextBox(const QString& buttonText, QString* seenText) {
    // The zero timer fires inside the box's own event loop, while the call that opened the box is
    // still waiting. The pointer is captured by value, so the string it points to must live until
    // the timer has run.
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        *seenText = box->text();
        for (QAbstractButton* b : box->buttons())
            if (b->text() == buttonText)
                b->click();
    });
}

} // namespace personsedit::test
