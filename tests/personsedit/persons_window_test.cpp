// The window "ЛИЦА" driven in-process by object names and keys.
#include "test_helpers.h"

#include <captured_reports.h>
#include <db_edit.h>
#include <discard_question.h>
#include <baza_ui/error_report.h>
#include <persons_grid.h>
#include <persons_list.h>
#include <persons_model.h>
#include <persons_window.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace personsedit;
using namespace personsedit::test;
using State = PersonsList::State;

namespace {

// Types text key by key into whatever has the focus (Cyrillic included, which
// QTest::keyClicks cannot send).
void typeText(const QString& text) {
    // The focus is looked up again for each character, because the first one typed on a grid cell
    // opens the cell's editor, which then has the focus. Holding on to the first target would send
    // the rest of the text to the grid instead of the editor.
    for (const QChar ch : text) {
        QWidget* target = QApplication::focusWidget();
        // The character travels as the event's text and the key code stays unknown, since a line
        // edit inserts the text of a key event and needs no code for it.
        QTest::sendKeyEvent(QTest::Press, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// Fixture that runs the real window against the scratch server. Tests act through the window's own
// controls and check two sides: what the grid and fields show, and what the admin connection reads
// from the table. The window keeps posted changes in its cache until Button1 saves them, so the
// two sides may differ on purpose in the middle of a test.
class PersonsWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Puts the table back to known content: four listed persons, with ids 3 to 6 in grid rows
        // 0 to 3, and the two built-in accounts, which the grid leaves out. Row numbers, ids and
        // counts throughout the tests rest on this.
        loadPersons(admin);
        // This has to come before the window exists, because QSettings::setPath has no effect on
        // QSettings objects already made. The directory lives as long as the fixture, so settings
        // kept there outlast a window but not a test.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    }
    // gtest calls this before the fixture's members are destroyed, so the window goes while the
    // report capture and the settings directory still exist.
    void TearDown() override { form.reset(); }

    // The new window is built before the assignment destroys an old one, so a test that starts
    // several windows in a loop calls form.reset() first to avoid having two at once. The wait
    // matters because typing and focus checks need an active window. The assertion in here leaves
    // only this helper, not the calling test.
    void start(baza::ConnectionSettings settings = baza::test::scratchSettings()) {
        form = std::make_unique<PersonsWindow>(std::move(settings));
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // Fields are numbered from 1 and grid columns from 0, in the same order: DBEdit1 shows what
    // column 0 shows, DBEdit6 what column 5 shows. Another number gives a null pointer.
    QLineEdit* edit(int n) { return form->findChild<QLineEdit*>(QString("DBEdit%1").arg(n)); }
    QPushButton* button(const char* name) { return form->findChild<QPushButton*>(name); }
    PersonsGrid* grid() { return form->findChild<PersonsGrid*>("SMDBGrid1"); }
    // Reads the display text, so the password column gives the mask and not the password.
    QString cell(int row, int column) {
        return grid()->model()->index(row, column).data().toString();
    }
    QString indicator(int row) {
        return grid()->model()->headerData(row, Qt::Vertical, Qt::DisplayRole).toString();
    }
    // The row whose indicator shows the record mark, and the mark: what the
    // operator sees of the current record and its state.
    int markedRow() {
        for (int row = 0; row < grid()->model()->rowCount(); ++row)
            if (!indicator(row).isEmpty())
                return row;
        // No row is marked when the grid has no rows, as after a failed opening. mark() turns this
        // into a null string.
        return -1;
    }
    QString mark() {
        const int row = markedRow();
        return row < 0 ? QString() : indicator(row);
    }
    // Lets a table of cases name the expected state while the check compares the mark on the
    // screen. Each state other than Insert and Edit ends at the browse mark.
    static QString markOf(State state) {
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
    // The unsaved changes the window counts, as its refresh question says it
    // (answered "Не", so that they stay); 0 when it asks nothing, and then
    // the list has been read anew.
    size_t pendingShown() {
        QString seen;
        // The answer has to be armed before the command is triggered, because trigger() does not
        // return until the question has been answered.
        answerNextBox("Не", &seen);
        menuAction("Refresh")->trigger();
        // The answering timer goes off now when no question came; the window
        // gets the focus back from the question's box.
        QApplication::processEvents();
        // Remembers where the operator was, so that a test can ask for the count in the middle of
        // its steps and go on typing in the same widget once the window is active again.
        QWidget* focused = QApplication::focusWidget();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        if (focused && QApplication::focusWidget() != focused)
            focused->setFocus();
        if (seen.isEmpty())
            return 0;
        // The number is the second word of the question. In "Има 2 незапишани промени." the first
        // space is at 3, so from is 4; the next space is at 5, and the one character between them,
        // "2", is the count. With 11 changes the next space is at 6 and two characters are taken.
        const int from = seen.indexOf(' ') + 1;
        return seen.mid(from, seen.indexOf(' ', from) - from).toULong();
    }
    // Finds a command by its exact text, in the submenus first and then in the menu itself,
    // without popping anything up. An unknown text gives a null pointer, so a test that triggers
    // the result must spell the command as the menu does.
    QAction* menuAction(const QString& text) {
        auto* menu = grid()->findChild<QMenu*>("SMDBGrid1Menu");
        QList<QMenu*> menus = menu->findChildren<QMenu*>();
        menus << menu;
        for (QMenu* menu : menus)
            for (QAction* action : menu->actions())
                if (action->text() == text)
                    return action;
        return nullptr;
    }
    // Setting the focus from code does not select the field's text, so the typed characters are
    // added to what is there: "Нова" typed on "Љубица" gives "ЉубицаНова". Typing on a grid cell
    // differs, as it replaces the cell's text.
    void type(int n, const QString& text) {
        edit(n)->setFocus();
        typeText(text);
    }
    void gridCurrent(int row, int column) {
        // Focus first, then the move: a field that loses the focus hands its text to the record
        // that is still current. Going to another row then leaves that record, which posts it if
        // something was typed and drops it if it is an untouched new one.
        grid()->setFocus();
        grid()->setCurrentIndex(grid()->model()->index(row, column));
    }
    // Clicks the button of the next modal message box once it is up.
    void answerNextBox(const QString& buttonText, QString* seenText) {
        // A modal question blocks the caller in its own event loop, so the answer must already be
        // queued: the zero timer fires inside that loop and finds the box. The caller's string
        // must live until the timer has fired.
        QTimer::singleShot(0, [=] {
            // With no box up, the string stays untouched, and an empty string is how the tests see
            // that no question was asked.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            *seenText = box->text();
            // Button texts are compared with their mnemonic sign, hence "&Yes" and "&No" for the
            // grid's own questions and plain "Да" and "Не" for the window's. A text that matches
            // no button leaves the box open and the test waiting.
            for (QAbstractButton* b : box->buttons())
                if (b->text() == buttonText)
                    b->click();
        });
    }

    // Members are destroyed in reverse order, so the window, declared last, would go first even
    // without TearDown, and the admin connection goes last.
    baza::test::AdminDb admin;
    baza::test::CapturedReports reports;
    QTemporaryDir settingsDir;
    std::unique_ptr<PersonsWindow> form;
};

} // namespace

TEST_F(PersonsWindowTest, ControlsHaveTheirNamesCaptionsAndPlaces) {
    start();
    EXPECT_EQ(form->objectName(), "Form1");
    EXPECT_EQ(form->windowTitle(), "ЛИЦА");
    struct Place {
        const char* name;
        QString caption;
        QRect geometry; // empty size: only the position is fixed
    };
    // The labels have an empty size, which the loop takes as "do not compare", so their extent may
    // follow the font while their position stays fixed. The other controls are compared in both.
    const Place places[] = {
        {"Label1", "име", {56, 64, 0, 0}},         {"Label2", "презиме", {32, 96, 0, 0}},
        {"Label3", "ЕМБГ", {47, 128, 0, 0}},       {"Label4", "корисник", {28, 160, 0, 0}},
        {"Label5", "лозинка", {34, 192, 0, 0}},    {"Label6", "статус", {43, 224, 0, 0}},
        {"DBEdit1", "", {96, 56, 121, 22}},        {"DBEdit2", "", {96, 88, 121, 22}},
        {"DBEdit3", "", {96, 120, 121, 22}},       {"DBEdit4", "", {96, 152, 121, 22}},
        {"DBEdit5", "", {96, 184, 121, 22}},       {"DBEdit6", "", {96, 216, 121, 22}},
        {"Button1", "запиши", {144, 248, 75, 25}}, {"BitBtn1", "нов корисник", {16, 16, 97, 25}},
        {"BitBtn2", "бриши", {128, 16, 91, 25}},   {"SMDBGrid1", "", {232, 8, 660, 265}},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        auto* w = form->findChild<QWidget*>(p.name);
        ASSERT_NE(w, nullptr);
        // pos() is relative to the parent widget, so the coordinates in the table hold for
        // controls placed directly in the form.
        EXPECT_EQ(w->pos(), p.geometry.topLeft());
        if (!p.geometry.size().isEmpty()) {
            EXPECT_EQ(w->size(), p.geometry.size());
        }
        if (auto* label = qobject_cast<QLabel*>(w)) {
            EXPECT_EQ(label->text(), p.caption);
        }
        if (auto* b = qobject_cast<QPushButton*>(w)) {
            EXPECT_EQ(b->text(), p.caption);
        }
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            EXPECT_FALSE(e->hasFrame());
        }
    }
    EXPECT_EQ(edit(5)->echoMode(), QLineEdit::Password);
    const QStringList titles = {"име", "презиме", "ЕМБГ", "корисник", "лозинка", "статус"};
    const int widths[] = {100, 150, 100, 90, 90, 90};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(grid()->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
        EXPECT_EQ(grid()->columnWidth(c), widths[c]);
    }
    EXPECT_EQ(grid()->verticalHeader()->width(), 11);
    EXPECT_EQ(grid()->rowHeight(0), 20);
    EXPECT_EQ(grid()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // Tab order 0 to 9.
    const char* order[] = {"DBEdit1", "DBEdit2", "DBEdit3",   "DBEdit4", "DBEdit5",
                           "DBEdit6", "Button1", "SMDBGrid1", "BitBtn1", "BitBtn2"};
    // Walks Qt's focus chain from the first field. The chain also holds labels and inner parts of
    // composite widgets, so widgets that take no focus or are not visible are skipped; the next
    // one left must be the next name in the list.
    QWidget* w = form->findChild<QWidget*>(order[0]);
    for (size_t i = 1; i < std::size(order); ++i) {
        w = w->nextInFocusChain();
        while (w->focusPolicy() == Qt::NoFocus || !w->isVisible())
            w = w->nextInFocusChain();
        EXPECT_EQ(w->objectName(), order[i]);
    }
}

TEST_F(PersonsWindowTest, FontsAndColoursOfTheControls) {
    start();
    const QColor navy(0, 0, 128);
    struct Look {
        const char* name;
        int pixels;
        bool navyText;
    };
    // A false in the last column means that the text colour is not checked, not that it must
    // differ from navy.
    const Look looks[] = {
        {"Label1", 13, true},     {"Label2", 13, true},   {"Label3", 13, true},
        {"Label4", 13, true},     {"Label5", 13, true},   {"Label6", 13, true},
        {"DBEdit1", 13, true},    {"DBEdit2", 13, true},  {"DBEdit3", 13, true},
        {"DBEdit4", 13, true},    {"DBEdit5", 13, true},  {"DBEdit6", 13, true},
        {"Button1", 12, false},   {"BitBtn1", 12, false}, {"BitBtn2", 12, false},
        {"SMDBGrid1", 13, false},
    };
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        auto* w = form->findChild<QWidget*>(look.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->font().family(), "Tahoma");
        EXPECT_EQ(w->font().pixelSize(), look.pixels);
        if (look.navyText) {
            // A label draws its text in the WindowText role and a line edit in the Text role, so
            // the colour has to be read from the role that the widget really paints with.
            const QPalette::ColorRole role =
                qobject_cast<QLabel*>(w) ? QPalette::WindowText : QPalette::Text;
            EXPECT_EQ(w->palette().color(role), navy);
        }
    }
    EXPECT_EQ(grid()->horizontalHeader()->font().family(), "Tahoma");
    EXPECT_EQ(grid()->horizontalHeader()->font().pixelSize(), 13);
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(grid()->model()->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole),
                  QVariant::fromValue(Qt::Alignment(Qt::AlignCenter)));
    EXPECT_FALSE(grid()->alternatingRowColors());
    EXPECT_NE(grid()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(grid()->frameShadow(), QFrame::Plain);
    EXPECT_EQ(form->font().family(), "MS Sans Serif");
    EXPECT_EQ(form->font().pixelSize(), 11);
    EXPECT_EQ(form->palette().color(QPalette::Window), form->palette().color(QPalette::Button));
    for (const char* name : {"Button1", "BitBtn1", "BitBtn2"})
        EXPECT_TRUE(form->findChild<QPushButton*>(name)->icon().isNull()) << name;
}

TEST_F(PersonsWindowTest, StartOpensTheListWithAnEmptyNewRecordAndFocusOnTheFirstName) {
    start();
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(QApplication::focusWidget(), edit(1));
    for (int n = 1; n <= 6; ++n)
        EXPECT_TRUE(edit(n)->text().isEmpty());
    // The expected list is read from the server through the admin connection, so the test does not
    // depend on the seeded names.
    const Rows server = listedPersons(admin);
    // One row more than the server has: four listed persons and the new record make 5, and the new
    // record stands last, at index 4.
    ASSERT_EQ(grid()->model()->rowCount(), static_cast<int>(server.size()) + 1);
    EXPECT_EQ(mark(), PersonsModel::insertMark());
    EXPECT_EQ(indicator(static_cast<int>(server.size())), PersonsModel::insertMark());
    // A server row starts with the id, which the grid does not show, so grid column 3 matches
    // server value 4.
    for (size_t r = 0; r < server.size(); ++r)
        EXPECT_EQ(cell(static_cast<int>(r), 3).toStdString(), *server[r][4]);
    for (int r = 0; r < grid()->model()->rowCount(); ++r)
        for (const char* builtIn : {"admin", "servis"})
            EXPECT_NE(cell(r, 3), builtIn);
}

TEST_F(PersonsWindowTest, OpeningStepRunsOncePerStart) {
    start();
    // The typed text is what makes a second opening step visible. An untouched new record would
    // just be dropped and replaced, leaving the count the same, while a typed one would be posted
    // and followed by another: 6 rows instead of 5.
    type(1, "Прв");
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // A second opening step would have posted the typed record and started another.
    EXPECT_EQ(grid()->model()->rowCount(), 5);
    EXPECT_EQ(mark(), PersonsModel::insertMark());
}

// The current record after the start is the untouched new one, so the delete button takes away
// only that: 5 rows become 4, without a question or a report. The save that follows shows that no
// deletion was left waiting in the cache; the whole table is compared with its earlier content.
TEST_F(PersonsWindowTest, DeleteRightAfterStartDeletesNothing) {
    const Rows before = allPersons(admin);
    start();
    QTest::mouseClick(button("BitBtn2"), Qt::LeftButton);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(grid()->model()->rowCount(), 4);
    QTest::mouseClick(button("Button1"), Qt::LeftButton);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(allPersons(admin), before);
}

TEST_F(PersonsWindowTest, FirstNameThenTwoNewPersonsThenSaveStoresOnePerson) {
    const Rows before = allPersons(admin);
    start();
    type(1, "Ангела");
    QTest::mouseClick(button("BitBtn1"), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), edit(1));
    EXPECT_TRUE(edit(1)->text().isEmpty());
    // The second press meets an untouched new record and must not pile up another. The rows are
    // the four listed persons, the posted one and one empty record, 6 in all.
    QTest::mouseClick(button("BitBtn1"), Qt::LeftButton);
    EXPECT_EQ(grid()->model()->rowCount(), 6) << "one posted, one new empty record";
    QTest::mouseClick(button("Button1"), Qt::LeftButton);
    EXPECT_TRUE(reports.empty());
    const Rows after = allPersons(admin);
    ASSERT_EQ(after.size(), before.size() + 1);
    // The id is given by the server, so it is copied from the row under test and only the other
    // values are really compared: the first name is set and the rest are null.
    EXPECT_EQ(after.back(),
              (std::vector<baza::Value>{after.back()[0], "Ангела", {}, {}, {}, {}, {}}));
    EXPECT_EQ(mark(), PersonsModel::browseMark());
    // Saving drops the untouched record, which leaves the four listed persons and the new one. The
    // current record moves to the first row, and the fields follow it.
    EXPECT_EQ(grid()->model()->rowCount(), 5);
    EXPECT_EQ(indicator(0), PersonsModel::browseMark());
    EXPECT_EQ(edit(1)->text(), QString::fromStdString(*listedPersons(admin)[0][1]));
}

TEST_F(PersonsWindowTest, EnterWalksTheFieldsAndEndsOnSaveWithoutSaving) {
    const Rows before = allPersons(admin);
    start();
    const Qt::KeyboardModifiers modifiers[] = {Qt::NoModifier, Qt::ShiftModifier,
                                               Qt::ControlModifier, Qt::AltModifier};
    // Enter must act alike with each modifier. The passes do not reset the record, so each adds
    // one "x" to each field, and four passes give the "xxxx" checked at the end.
    for (Qt::KeyboardModifiers m : modifiers) {
        SCOPED_TRACE(int(m));
        edit(1)->setFocus();
        const char* chain[] = {"DBEdit2", "DBEdit3", "DBEdit4", "DBEdit5", "DBEdit6", "Button1"};
        for (const char* next : chain) {
            QWidget* from = QApplication::focusWidget();
            typeText("x");
            QTest::keyClick(from, Qt::Key_Return, m);
            ASSERT_EQ(QApplication::focusWidget()->objectName(), next);
        }
        // Enter on the save button must neither press it nor move on. The insert mark and the
        // unchanged table show that nothing was posted or saved.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, m);
        EXPECT_EQ(QApplication::focusWidget(), button("Button1"));
        EXPECT_EQ(mark(), PersonsModel::insertMark()) << "moving the focus does not post";
        EXPECT_EQ(allPersons(admin), before);
    }
    EXPECT_EQ(edit(1)->text(), "xxxx");
    // Row 4 is the new record, after the four listed persons, and column 5 is its last field.
    EXPECT_EQ(cell(4, 5), "xxxx") << "the text went into the record on leaving the field";
    EXPECT_EQ(edit(5)->displayText(), QString(4, PersonsModel::maskCharacter()));
}

TEST_F(PersonsWindowTest, PasswordsOfAnyLengthAreMaskedInFieldAndGridAndStoredExactly) {
    start();
    // Lengths 1, 18 and 31. The mask must have as many characters as the password, and the stored
    // value must come back unshortened.
    const QString passwords[] = {"p", "Tajna-Lozinka 2019", "AB12CD3-EF45GH6-IJ78KL9-MN01OP2"};
    for (int i = 0; i < 3; ++i) {
        type(4, QString("user%1").arg(i));
        type(5, passwords[i]);
        // Leaving the password field hands its text to the record; only then can the grid's cell
        // show it.
        edit(6)->setFocus();
        const QString mask(passwords[i].size(), PersonsModel::maskCharacter());
        EXPECT_EQ(edit(5)->displayText(), mask);
        EXPECT_EQ(cell(markedRow(), kPasswordColumn), mask);
        // Posts this person and starts the next, so the three land in rows 4, 5 and 6, and an
        // empty record follows them.
        QTest::mouseClick(button("BitBtn1"), Qt::LeftButton);
    }
    // The grid's cell editor masks too.
    gridCurrent(4, kPasswordColumn);
    grid()->edit(grid()->currentIndex());
    auto* editor = grid()->findChild<QLineEdit*>("SMDBGrid1Editor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->echoMode(), QLineEdit::Password);
    // text() gives the real content whatever the echo mode, so this checks that the editor was
    // filled with the password itself and not with the mask taken from the cell.
    EXPECT_EQ(editor->text(), passwords[0]);
    // Escape closes the editor without writing to the record, so the save below stores what was
    // typed in the fields.
    QTest::keyClick(editor, Qt::Key_Escape);

    QTest::mouseClick(button("Button1"), Qt::LeftButton);
    EXPECT_TRUE(reports.empty());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(admin.scalar(QString("SELECT password FROM baza.lica WHERE `user`='user%1'")
                                   .arg(i)
                                   .toStdString()),
                  passwords[i].toStdString());
}

TEST_F(PersonsWindowTest, ClosingWithUnsavedChangesAsksAndOnlyYesClosesWritingNothing) {
    struct Case {
        bool changes;
        const char* answer; // to a question, should one come
        QString question;
        bool closes;
    };
    const QString question = QString::fromUtf8("Има 2 незапишани промени.\n"
                                               "Затворањето ќе ги отфрли. Да се затвори "
                                               "прозорецот?");
    // Three ways out: refused, confirmed, and no question at all because nothing has changed. The
    // untouched new record of the start does not count as a change.
    const Case cases[] = {
        {true, "Не", question, false},
        {true, "Да", question, true},
        {false, "Да", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.answer) + (c.changes ? " with changes" : " without"));
        loadPersons(admin);
        form.reset();
        const Rows before = allPersons(admin);
        start();
        if (c.changes) {
            // Makes exactly two changes. The new person is posted by the button and counts as one.
            // Марија's surname is edited and then she is deleted, and both steps on the same
            // person count as one change, a deletion.
            type(1, "Незапишан");
            QTest::mouseClick(button("BitBtn1"), Qt::LeftButton);
            gridCurrent(0, 1);
            typeText("Друго");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTest::mouseClick(button("BitBtn2"), Qt::LeftButton); // Марија, edit and all
        }
        QString seen;
        answerNextBox(c.answer, &seen);
        EXPECT_EQ(form->close(), c.closes);
        EXPECT_EQ(seen, c.question);
        EXPECT_EQ(form->isVisible(), !c.closes);
        if (c.closes) {
            // The window is destroyed before the table is compared, so the check also covers
            // anything that its destruction might write.
            form.reset();
            EXPECT_EQ(allPersons(admin), before) << "nothing of the discarded changes is written";
            continue;
        }
        // After "Не" the window must still work with both changes, which the save below proves by
        // writing them: the new person is stored and the row with id 3 is gone.
        EXPECT_EQ(pendingShown(), 2u) << "everything as it was";
        QTest::mouseClick(button("Button1"), Qt::LeftButton);
        EXPECT_TRUE(reports.empty());
        EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza.lica WHERE ime='Незапишан'"), "1");
        EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza.lica WHERE id=3"), "0");
    }
}

// A server whose init_connect turns autocommit off for accounts without SUPER
// (as hosted servers do), with lica in InnoDB: a saved person is on the server
// for good, also once the window is closed and its connection gone.
TEST_F(PersonsWindowTest, SavedPersonStaysWhenInitConnectTurnsAutocommitOff) {
    // Sets the server up in the constructor and back in the destructor. init_connect is global to
    // the server, so it must be cleared also when an assertion leaves the test early, or later
    // connections would run with autocommit off.
    struct Account {
        baza::test::AdminDb& admin;
        Account(baza::test::AdminDb& a) : admin(a) {
            // An interrupted earlier run may have left the account behind, and CREATE USER would
            // then fail.
            admin.exec("DROP USER IF EXISTS 'pe_operator'@'localhost'");
            admin.exec("CREATE USER 'pe_operator'@'localhost' IDENTIFIED BY 'Pe-op-17'");
            admin.exec("GRANT SELECT, INSERT, UPDATE, DELETE ON baza.lica TO "
                       "'pe_operator'@'localhost'");
            admin.exec("SET GLOBAL init_connect='SET autocommit=0'");
        }
        ~Account() {
            admin.exec("SET GLOBAL init_connect=''");
            admin.exec("DROP USER IF EXISTS 'pe_operator'@'localhost'");
        }
    } account(admin);
    // Without a transactional engine the setting would have no effect: a row would be stored at
    // once whether or not the program commits.
    admin.exec("ALTER TABLE baza.lica ENGINE=InnoDB");
    // The server skips init_connect for accounts with SUPER. If this account had it, autocommit
    // would stay on and the test would pass without testing anything.
    ASSERT_EQ(admin.scalar("SELECT COUNT(*) FROM mysql.user WHERE user='pe_operator' AND "
                           "Super_priv='N'"),
              "1");

    start(baza::test::accountSettings("pe_operator", "Pe-op-17"));
    type(1, "Трајна");
    type(2, "Личност");
    QTest::mouseClick(button("Button1"), Qt::LeftButton);
    // The streamed text is evaluated only when the expectation fails, so front() is never called
    // on an empty list of reports.
    EXPECT_TRUE(reports.empty()) << reports.all().front().text;
    EXPECT_TRUE(form->close()) << "nothing pending, no question";
    // Ends the window's connection. The server rolls back an open transaction when its client
    // goes, so an uncommitted person would be missing from the count below.
    form.reset();
    EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza.lica WHERE ime='Трајна' AND "
                           "prezime='Личност'"),
              "1");
}

// Follows three changes through three saves. A save stops at the first person refused, and what
// was stored before stays stored: first Нова goes in and Марија is refused, then Марија goes in
// and Горан is refused, and at last Горан goes in. The number of persons named Нова must stay 1
// all along.
TEST_F(PersonsWindowTest, FailedSaveShowsTheReasonKeepsChangesAndRetrySendsNothingTwice) {
    start();
    type(1, "Нова");
    type(2, "Личност");
    gridCurrent(0, 2);            // posts the new person
    typeText("1234567890123456"); // mb is 13 long
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    gridCurrent(1, 0);
    // A character that code page 1251 does not have. It is not reported by the first save, because
    // that one stops at Марија.
    typeText("王");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::mouseClick(button("Button1"), Qt::LeftButton);
    EXPECT_EQ(reports.only(), "Data too long for column 'mb' at row 1\nМарија Петровска.");
    EXPECT_EQ(reports.all()[0].title, baza::programTitle());
    EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza.lica WHERE ime='Нова'"), "1");
    EXPECT_EQ(admin.scalar("SELECT mb FROM baza.lica WHERE id=3"), "1203985455017");
    // Three changes less the stored new person: the refused one and the one not yet tried.
    EXPECT_EQ(pendingShown(), 2u);
    EXPECT_EQ(cell(1, 0), "王") << "the window keeps its state";

    reports.clear();
    gridCurrent(0, 2);
    typeText("1111111111111");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::mouseClick(button("Button1"), Qt::LeftButton);
    // This text comes from the program and not from the server: it names the field, the position
    // of the character, counted from 1, and the person as shown in the window.
    EXPECT_EQ(reports.only(),
              "Полето 'ime': знакот 1 не може да се зачува во кодната страница 1251\n王 Стојановски.");
    EXPECT_EQ(admin.scalar("SELECT mb FROM baza.lica WHERE id=3"), "1111111111111");
    EXPECT_EQ(admin.scalar("SELECT ime FROM baza.lica WHERE id=4"), "Горан")
        << "nothing of the refused record is written";

    reports.clear();
    gridCurrent(1, 0);
    typeText("Горанчо");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::mouseClick(button("Button1"), Qt::LeftButton);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(admin.scalar("SELECT ime FROM baza.lica WHERE id=4"), "Горанчо");
    EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza.lica WHERE ime='Нова'"), "1");
    EXPECT_EQ(mark(), PersonsModel::browseMark());
}

TEST_F(PersonsWindowTest, ServerRestartedBetweenAnEditAndTheSaveLosesNothing) {
    start();
    type(1, "Рестарт");
    // Moving to another row posts the typed person, so one new person and one edit wait in the
    // cache when the server stops.
    gridCurrent(1, 5);
    typeText("шеф");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The restart cuts the window's connection while the changes are only in its memory. The save
    // has to connect again by itself and report nothing.
    baza::test::scratchServer("stop");
    baza::test::scratchServer("start");
    QTest::mouseClick(button("Button1"), Qt::LeftButton);
    EXPECT_TRUE(reports.empty()) << reports.all().front().text;
    // The fixture's admin connection was cut by the restart too, so the result is read through a
    // new one.
    baza::test::AdminDb after;
    EXPECT_EQ(after.scalar("SELECT COUNT(*) FROM baza.lica WHERE ime='Рестарт'"), "1");
    EXPECT_EQ(after.scalar("SELECT status FROM baza.lica WHERE id=4"), "шеф");
    EXPECT_EQ(grid()->model()->rowCount(), static_cast<int>(listedPersons(after).size()));
}

TEST_F(PersonsWindowTest, SaveOverAnotherUsersChangeIsRefusedInTheProgramsWords) {
    start();
    gridCurrent(1, 5);
    typeText("гостин");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The other user changes the same row after the window has read it and before it saves, so the
    // window's version is out of date.
    admin.exec("UPDATE baza.lica SET status='шеф' WHERE id=4");
    QTest::mouseClick(button("Button1"), Qt::LeftButton);
    // The expected text is built by the program's own function. The check is therefore that this
    // message appears for this person, once, and not how it is worded.
    EXPECT_EQ(reports.only(), changedElsewhereText("Горан", "Стојановски").shown());
    EXPECT_EQ(grid()->currentIndex().row(), 1);
    EXPECT_EQ(admin.scalar("SELECT status FROM baza.lica WHERE id=4"), "шеф");
    // A refused change stays pending, and the server keeps the other user's value.
    EXPECT_EQ(pendingShown(), 1u);
    EXPECT_EQ(cell(1, 5), "гостин") << "the window keeps the operator's change";
}

TEST_F(PersonsWindowTest, FailedOpeningLeavesEveryButtonOnAClosedDataset) {
    // The login is refused, so there is no list and not even the empty new record. The window
    // still opens, with fields that cannot be typed into.
    start(settingsWith("password", "not-the-password"));
    ASSERT_EQ(reports.all().size(), 1u);
    EXPECT_TRUE(reports.all()[0].text.starts_with("Access denied for user 'root'@'localhost'"))
        << reports.all()[0].text;
    EXPECT_EQ(grid()->model()->rowCount(), 0);
    for (int n = 1; n <= 6; ++n) {
        EXPECT_TRUE(edit(n)->text().isEmpty());
        EXPECT_TRUE(edit(n)->isReadOnly());
    }
    for (const char* name : {"Button1", "BitBtn1", "BitBtn2"}) {
        SCOPED_TRACE(name);
        // Cleared for each button, so that only() sees the report of this press alone.
        reports.clear();
        QTest::mouseClick(button(name), Qt::LeftButton);
        EXPECT_EQ(reports.only(), "MyQuery1: Cannot perform this operation on a closed dataset.");
    }
}

TEST_F(PersonsWindowTest, DeleteOnAnEmptyListShowsTheEmptyDataset) {
    // Leaves only the two built-in accounts, which are not listed, so the list opens with nothing
    // but the untouched new record. The first press drops that record quietly; the second finds no
    // record at all.
    admin.exec("DELETE FROM baza.lica WHERE id>2");
    start();
    QTest::mouseClick(button("BitBtn2"), Qt::LeftButton);
    EXPECT_TRUE(reports.empty());
    QTest::mouseClick(button("BitBtn2"), Qt::LeftButton);
    EXPECT_EQ(reports.only(), "MyQuery1: Cannot perform this operation on an empty dataset.");
}

TEST_F(PersonsWindowTest, CtrlDelAsksAndOnlyYesDeletes) {
    struct Case {
        const char* answer;
        std::vector<int> selected; // rows selected besides the current one
        QString question;
        int rowsAfter;
    };
    // Four persons are listed and row 1 is current. Answered with yes, one record goes and 3 stay;
    // with rows 2 and 3 selected as well, three go and 1 stays. A further selected row also
    // changes the question to the one about several records.
    const Case cases[] = {
        {"&No", {}, "Delete a record?", 4},
        {"&Yes", {}, "Delete a record?", 3},
        {"&Yes", {2, 3}, "Do you really want to delete a selected records?", 1},
        {"&No", {2}, "Do you really want to delete a selected records?", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.answer) + " " + c.question.toStdString());
        loadPersons(admin);
        form.reset();
        start();
        gridCurrent(1, 0); // leaves the untouched new record behind
        ASSERT_EQ(grid()->model()->rowCount(), 4);
        for (int row : c.selected)
            grid()->selectionModel()->select(grid()->model()->index(row, 0),
                                             QItemSelectionModel::Select |
                                                 QItemSelectionModel::Rows);
        QString seen;
        answerNextBox(c.answer, &seen);
        QTest::keyClick(grid(), Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(seen, c.question);
        EXPECT_EQ(grid()->model()->rowCount(), c.rowsAfter);
        QTest::mouseClick(button("Button1"), Qt::LeftButton);
        EXPECT_TRUE(reports.empty());
        // The table also holds the two built-in accounts: 3 rows left in the grid mean 5 on the
        // server.
        EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza.lica"), std::to_string(c.rowsAfter + 2));
        if (c.rowsAfter == 3) {
            EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza.lica WHERE id=4"), "0");
        }
    }
}

TEST_F(PersonsWindowTest, DeleteRecordCommandAsksAsCtrlDelDoes) {
    struct Case {
        const char* answer;
        int rowsAfter;
    };
    const Case cases[] = {{"&No", 4}, {"&Yes", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        form.reset();
        loadPersons(admin);
        start();
        gridCurrent(2, 0);
        // The person is identified by the user name, read before the deletion, because row 2 shows
        // somebody else once the record is gone.
        const std::string person =
            "SELECT COUNT(*) FROM baza.lica WHERE `user`='" + cell(2, 3).toStdString() + "'";
        QString seen;
        answerNextBox(c.answer, &seen);
        menuAction("Delete record")->trigger();
        EXPECT_EQ(seen, "Delete a record?");
        EXPECT_EQ(grid()->model()->rowCount(), c.rowsAfter);
        EXPECT_EQ(admin.scalar(person), "1") << "nothing reaches the server before the save";
        QTest::mouseClick(button("Button1"), Qt::LeftButton);
        EXPECT_TRUE(reports.empty());
        EXPECT_EQ(admin.scalar(person), c.rowsAfter == 4 ? "1" : "0");
    }
}

TEST_F(PersonsWindowTest, InsertKeyStartsARecordInFrontOfTheCurrentRow) {
    start();
    gridCurrent(2, 0);
    const QString third = cell(2, 3);
    // The new record takes index 2 and the former third person moves down to 3, unlike "Add
    // record", which puts it at the end.
    QTest::keyClick(grid(), Qt::Key_Insert);
    EXPECT_EQ(mark(), PersonsModel::insertMark());
    EXPECT_EQ(grid()->currentIndex().row(), 2);
    EXPECT_EQ(indicator(2), PersonsModel::insertMark());
    EXPECT_EQ(cell(3, 3), third);
    typeText("Вметнат");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(grid()->currentIndex().column(), 1) << "Enter moves to the next cell";
    EXPECT_EQ(edit(1)->text(), "Вметнат") << "the edit fields show the same record";
    QTest::mouseClick(button("Button1"), Qt::LeftButton);
    EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza.lica WHERE ime='Вметнат'"), "1");
}

TEST_F(PersonsWindowTest, EscDropsTheCellEditThenTheRecordsChanges) {
    start();
    gridCurrent(1, 1);
    const QString old = cell(1, 1);
    typeText("Ново");
    // This Escape goes to the cell's editor and drops only the text typed there. The focus is then
    // back on the grid, so the next typeText opens the editor again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(cell(1, 1), old) << "the cell's pending edit is dropped";
    typeText("Ново");
    // Enter moves the text into the record, which stays in the edit state. The next Escape is sent
    // to the grid itself and cancels the whole record.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(mark(), PersonsModel::editMark());
    EXPECT_EQ(indicator(1), PersonsModel::editMark());
    EXPECT_EQ(cell(1, 1), "Ново");
    QTest::keyClick(grid(), Qt::Key_Escape);
    EXPECT_EQ(mark(), PersonsModel::browseMark());
    EXPECT_EQ(cell(1, 1), old) << "the row gets its previous values back";
    EXPECT_EQ(edit(2)->text(), old);

    QTest::keyClick(grid(), Qt::Key_Insert);
    EXPECT_EQ(grid()->model()->rowCount(), 5);
    QTest::keyClick(grid(), Qt::Key_Escape);
    EXPECT_EQ(grid()->model()->rowCount(), 4) << "a new record is dropped";
}

// A person's change posted to the cache but not yet saved stays when the
// operator asks to discard changes on that row, from the grid's menu as with
// Esc: only an edit in progress, or the change that a save refused, is
// dropped. The next save writes it.
TEST_F(PersonsWindowTest, DiscardingOnARowWithAPostedChangeKeepsIt) {
    start();
    // Row 1 of the list, value 0, which is the id. It lets the server be asked about the same
    // person whatever the window shows.
    const std::string id = *listedPersons(admin)[1][0];
    gridCurrent(1, 1);
    const QString old = cell(1, 1);
    typeText("Друго");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(indicator(1), PersonsModel::editMark());
    // Despite its caption this command only posts the record to the window's cache; the server
    // still has the old surname until Button1 is pressed.
    menuAction("Save changes")->trigger();
    ASSERT_EQ(indicator(1), PersonsModel::browseMark()) << "posted";
    ASSERT_NE(old, "Друго");
    // Both ways are tried on the same row one after the other, so the second also shows that the
    // first left the posted change intact.
    const std::function<void()> discards[] = {
        [&] { menuAction("Discard changes")->trigger(); },
        [&] { QTest::keyClick(grid(), Qt::Key_Escape); },
    };
    for (const auto& discard : discards) {
        gridCurrent(1, 1);
        discard();
        EXPECT_EQ(cell(1, 1).toStdString(), "Друго");
        EXPECT_EQ(indicator(1), PersonsModel::browseMark());
    }
    EXPECT_EQ(admin.scalar("SELECT prezime FROM baza.lica WHERE id=" + id), old.toStdString())
        << "nothing saved yet";
    QTest::mouseClick(button("Button1"), Qt::LeftButton);
    EXPECT_TRUE(reports.empty()) << reports.all().front().text;
    EXPECT_EQ(admin.scalar("SELECT prezime FROM baza.lica WHERE id=" + id), "Друго");
}

TEST_F(PersonsWindowTest, TypingInACellPutsTheRecordIntoEditStateAtOnce) {
    start();
    gridCurrent(1, 1);
    ASSERT_EQ(mark(), PersonsModel::browseMark());
    // A single character is enough: the editor opens and the record must be in the edit state
    // before anything is committed to it.
    typeText("Н");
    ASSERT_EQ(QApplication::focusWidget()->objectName(), "SMDBGrid1Editor");
    EXPECT_EQ(mark(), PersonsModel::editMark());
    EXPECT_EQ(indicator(1), PersonsModel::editMark());
    typeText("ово");
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "SMDBGrid1Editor")
        << "the edit state does not close the cell editor";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(cell(1, 1), "Ново");
    EXPECT_EQ(edit(2)->text(), "Ново");
}

TEST_F(PersonsWindowTest, KeysInTheCellThatEnterMovedToActOnTheRecord) {
    // After typing into a cell, Enter opens the next cell's editor, which has
    // the focus but no pending edit: Esc and Ctrl+Del there are the grid's.
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* answer; // the confirmation's button, or none
        State stateAfter;
        int rowsAfter;
        bool typedKept;
    };
    // Escape restores the old surname. Refusing the deletion leaves the edit in progress, and the
    // save then posts and writes it. Confirming removes the row, typed text included.
    const Case cases[] = {
        {"Esc cancels the edit", Qt::Key_Escape, Qt::NoModifier, nullptr, State::Browse, 4, false},
        {"Ctrl+Del answered No", Qt::Key_Delete, Qt::ControlModifier, "&No", State::Edit, 4, true},
        {"Ctrl+Del answered Yes", Qt::Key_Delete, Qt::ControlModifier, "&Yes", State::Browse, 3,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form.reset();
        loadPersons(admin);
        start();
        gridCurrent(1, 1);
        const std::string person =
            "SELECT COUNT(*) FROM baza.lica WHERE `user`='" + cell(1, 3).toStdString() + "'";
        const QString old = cell(1, 1);
        typeText("Ново");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Enter has committed column 1 and opened the editor of column 2. The key under test is
        // sent to this editor and must reach the grid's handling from there.
        QWidget* editor = QApplication::focusWidget();
        ASSERT_EQ(editor->objectName(), "SMDBGrid1Editor");
        ASSERT_EQ(grid()->currentIndex().column(), 2);
        ASSERT_EQ(mark(), PersonsModel::editMark());
        QString seen;
        // The answer is armed only when a question is due. For Escape nothing waits to click a
        // box, and the check on the question is left out as well.
        if (c.answer)
            answerNextBox(c.answer, &seen);
        QTest::keyClick(editor, c.key, c.modifiers);
        if (c.answer) {
            EXPECT_EQ(seen, "Delete a record?");
        }
        EXPECT_EQ(mark(), markOf(c.stateAfter));
        EXPECT_EQ(grid()->model()->rowCount(), c.rowsAfter);
        // After a confirmed deletion row 1 belongs to another person, so the surname is compared
        // only while the row is still there.
        if (c.rowsAfter == 4) {
            EXPECT_EQ(cell(1, 1), c.typedKept ? QString("Ново") : old);
        }
        QTest::mouseClick(button("Button1"), Qt::LeftButton);
        EXPECT_TRUE(reports.empty());
        EXPECT_EQ(admin.scalar(person), c.rowsAfter == 4 ? "1" : "0");
        EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza.lica WHERE prezime='Ново'"),
                  c.typedKept ? "1" : "0");
    }
}

TEST_F(PersonsWindowTest, UntouchedNewRecordIsDroppedWhenTheFocusLeavesTheGrid) {
    start();
    // Row 4 is the new record from the start, still untouched. Reaching it through the grid does
    // not drop it; leaving the grid for a field does.
    gridCurrent(4, 0);
    ASSERT_EQ(mark(), PersonsModel::insertMark());
    edit(2)->setFocus();
    EXPECT_EQ(grid()->model()->rowCount(), 4);
    EXPECT_EQ(mark(), PersonsModel::browseMark());

    // A typed one stays.
    QTest::mouseClick(button("BitBtn1"), Qt::LeftButton);
    gridCurrent(4, 0);
    typeText("Остани");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    edit(2)->setFocus();
    EXPECT_EQ(grid()->model()->rowCount(), 5);
}

TEST_F(PersonsWindowTest, ContextMenuOffersEveryRecordCommand) {
    start();
    const QStringList commands = {"Add record",
                                  "Insert record",
                                  "Edit record",
                                  "Delete record",
                                  "Save changes",
                                  "Discard changes",
                                  "Refresh",
                                  PersonsGrid::rereadPersonCaption(),
                                  "Select record",
                                  "Select All records",
                                  "UnSelect record",
                                  "UnSelect All records",
                                  "Save column layout",
                                  "Restore column layout",
                                  "Print ...",
                                  "Export ...",
                                  "Setup..."};
    // menuAction searches the submenus too, so this checks that a command exists, not where it
    // stands in the menu.
    for (const QString& command : commands)
        EXPECT_NE(menuAction(command), nullptr) << command.toStdString();
    EXPECT_NE(menuAction("Select/Unselect records"), nullptr);
}

TEST_F(PersonsWindowTest, RefreshDropsUnsavedChangesAndKeepsTheCurrentRow) {
    start();
    gridCurrent(0, 0);
    typeText("Несочувано");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    gridCurrent(2, 0);
    const QString user = cell(2, 3);
    // A change by another user to the row that stays current. It shows that the list is really
    // read anew and not only cleared of the window's own changes.
    admin.exec("UPDATE baza.lica SET status='од друг' WHERE `user`='" + user.toStdString() + "'");
    QString seen;
    answerNextBox("Да", &seen);
    menuAction("Refresh")->trigger();
    EXPECT_EQ(seen, QString::fromUtf8("Има 1 незапишана промена.\n"
                                      "Освежувањето ќе ја отфрли. Да се освежи списокот?"));
    EXPECT_TRUE(reports.empty());
    // With nothing pending this call reads the list once more, so the checks below also show that
    // the current row survives a second refresh.
    EXPECT_EQ(pendingShown(), 0u);
    EXPECT_EQ(cell(0, 0).toStdString(), *listedPersons(admin)[0][1]);
    EXPECT_EQ(grid()->currentIndex().row(), 2);
    EXPECT_EQ(edit(4)->text(), user);
    EXPECT_EQ(edit(6)->text(), "од друг");
}

TEST_F(PersonsWindowTest, RefreshWithChangesAsksAndNoKeepsThemForTheSave) {
    struct Case {
        bool changes;
        const char* answer;
        QString question;
        size_t pendingAfter;
    };
    const QString question = QString::fromUtf8("Има 2 незапишани промени.\n"
                                               "Освежувањето ќе ги отфрли. Да се освежи "
                                               "списокот?");
    // In the first two cases there are two changes: Горан's status, which is in the record, and
    // Љубица's name, which is still only in the edit field. The question must count the second one
    // as well, so the field's text has to be taken into the record before counting. With no
    // changes the list is refreshed at once.
    const Case cases[] = {
        {true, "Не", question, 2},
        {true, "Да", question, 0},
        {false, "Не", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.answer) + (c.changes ? " with changes" : " without"));
        loadPersons(admin);
        form.reset();
        start();
        gridCurrent(1, 5);
        if (c.changes) {
            typeText("гостин");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // Enter has moved the grid to Љубица: typed into her first-name
            // field and not yet taken into the record.
            type(1, "Нова");
        }
        // This value tells whether a refresh took place: row 3 shows the zeros only if the list
        // has been read again since the start.
        admin.exec("UPDATE baza.lica SET mb='0000000000000' WHERE id=6");
        QString seen;
        answerNextBox(c.answer, &seen);
        menuAction("Refresh")->trigger();
        EXPECT_EQ(seen, c.question);
        EXPECT_TRUE(reports.empty());
        EXPECT_EQ(pendingShown(), c.pendingAfter);
        // No pending changes means that the list was read anew, whether the question was answered
        // with "Да" or never asked.
        const bool refreshed = c.pendingAfter == 0;
        EXPECT_EQ(cell(3, 2), refreshed ? "0000000000000" : "1402988450044");
        EXPECT_EQ(cell(1, 5), c.changes && !refreshed ? "гостин" : "царински застапник");
        QTest::mouseClick(button("Button1"), Qt::LeftButton);
        EXPECT_TRUE(reports.empty());
        EXPECT_EQ(admin.scalar("SELECT status FROM baza.lica WHERE id=4"),
                  refreshed ? "царински застапник" : "гостин");
        EXPECT_EQ(admin.scalar("SELECT ime FROM baza.lica WHERE id=5"),
                  refreshed ? "Љубица" : "ЉубицаНова");
    }
}

// The three-person case through the window: another user (A) has saved Марија
// meanwhile; the window's save is refused on her, and each remedy drops her
// change alone, so that the next save writes Горан and Љубица.
TEST_F(PersonsWindowTest, RefusedSaveNamesThePersonAndEachRemedyKeepsTheOtherChanges) {
    enum class Remedy { DiscardCommand, Esc, RereadCommand };
    struct Case {
        const char* what;
        Remedy remedy;
        const char* imeShownAfter; // in DBEdit1, on Марија's row
    };
    // The remedies differ in the value they leave: discarding goes back to the name that this
    // window had read, while re-reading fetches the one the other user has saved.
    const Case cases[] = {
        {"Discard changes", Remedy::DiscardCommand, "Марија"},
        {"Esc", Remedy::Esc, "Марија"},
        {"re-read the person", Remedy::RereadCommand, "МаријаА"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadPersons(admin);
        form.reset();
        start();
        // The second user is a list without a window, on a connection of its own. It has to save
        // after start(), so that the window still holds the older version of Марија.
        PersonsList other(baza::test::scratchSettings());
        other.openAndStartNew();
        other.moveTo(0);
        other.setFieldText(0, 0, "МаријаА");
        other.save();

        gridCurrent(0, 0);
        typeText("МаријаБ");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        gridCurrent(1, 5);
        typeText("гостин");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        gridCurrent(2, 5);
        typeText("шеф");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::mouseClick(button("Button1"), Qt::LeftButton);
        EXPECT_EQ(reports.only(), changedElsewhereText("МаријаБ", "Петровска").shown());
        EXPECT_EQ(grid()->currentIndex().row(), 0) << "her row is the current one";
        // The selection is separate from the current index in Qt, so the highlighted row is
        // checked on its own.
        const QModelIndexList highlighted = grid()->selectionModel()->selectedRows();
        ASSERT_EQ(highlighted.size(), 1);
        EXPECT_EQ(highlighted[0].row(), 0) << "and the highlighted one";
        EXPECT_EQ(edit(1)->text(), "МаријаБ") << "the fields show this window's version";
        EXPECT_EQ(edit(4)->text(), "marija");
        // All three are still pending: the save stopped at Марија, the first of them, and sent
        // neither of the other two.
        EXPECT_EQ(pendingShown(), 3u);
        reports.clear();

        switch (c.remedy) {
        case Remedy::DiscardCommand:
            menuAction("Discard changes")->trigger();
            break;
        case Remedy::Esc:
            QTest::keyClick(grid(), Qt::Key_Escape);
            break;
        case Remedy::RereadCommand:
            menuAction(PersonsGrid::rereadPersonCaption())->trigger();
            break;
        }
        EXPECT_TRUE(reports.empty());
        EXPECT_EQ(edit(1)->text(), c.imeShownAfter);
        EXPECT_EQ(cell(0, 0), c.imeShownAfter);
        // Three less the dropped one. The unsaved values of the other two must also still be in
        // their cells.
        EXPECT_EQ(pendingShown(), 2u);
        EXPECT_EQ(cell(1, 5), "гостин");
        EXPECT_EQ(cell(2, 5), "шеф");

        QTest::mouseClick(button("Button1"), Qt::LeftButton);
        EXPECT_TRUE(reports.empty());
        // The other user's name survives with each remedy, because this window's change to the
        // same person is no longer pending.
        EXPECT_EQ(admin.scalar("SELECT ime FROM baza.lica WHERE id=3"), "МаријаА");
        EXPECT_EQ(admin.scalar("SELECT status FROM baza.lica WHERE id=4"), "гостин");
        EXPECT_EQ(admin.scalar("SELECT status FROM baza.lica WHERE id=5"), "шеф");
        EXPECT_EQ(pendingShown(), 0u);
    }
}

// A column the table lacks: the edit field bound to it reports it once, in the
// usual error box, and stays empty; the rest of the window works.
TEST_F(PersonsWindowTest, FieldWhoseColumnCannotBeReadReportsItOnceAndTheRestWorks) {
    admin.exec("ALTER TABLE baza.lica DROP COLUMN status");
    start();
    EXPECT_EQ(reports.only(), "MyQuery1: Field 'status' not found.");
    EXPECT_EQ(edit(6)->text(), "");
    reports.clear();
    type(1, "Безстатусна");
    // Posts the typed person and moves to an existing one. The grid shows an empty cell for the
    // column that is gone, without a further report.
    gridCurrent(1, 1);
    EXPECT_EQ(cell(1, 5), "");
    EXPECT_EQ(edit(2)->text(), "Стојановски");
    QTest::mouseClick(button("Button1"), Qt::LeftButton);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza.lica WHERE ime='Безстатусна'"), "1");
}

TEST(DiscardQuestion, CountsTheChangesInMacedonianSingularOrPlural) {
    struct Case {
        DiscardingAction action;
        size_t count;
        const char* text;
    };
    // The noun follows the last digits: singular for 1 and 21, plural for 2, and plural for 11 and
    // 111 although they end in 1. The pronoun follows the real number: "ја" for exactly one
    // change, "ги" for 21 even though its noun is singular.
    const Case cases[] = {
        {DiscardingAction::Refresh, 1,
         "Има 1 незапишана промена.\nОсвежувањето ќе ја отфрли. Да се освежи списокот?"},
        {DiscardingAction::Refresh, 2,
         "Има 2 незапишани промени.\nОсвежувањето ќе ги отфрли. Да се освежи списокот?"},
        {DiscardingAction::Close, 1,
         "Има 1 незапишана промена.\nЗатворањето ќе ја отфрли. Да се затвори прозорецот?"},
        {DiscardingAction::Close, 11,
         "Има 11 незапишани промени.\nЗатворањето ќе ги отфрли. Да се затвори прозорецот?"},
        {DiscardingAction::Close, 21,
         "Има 21 незапишана промена.\nЗатворањето ќе ги отфрли. Да се затвори прозорецот?"},
        {DiscardingAction::Close, 111,
         "Има 111 незапишани промени.\nЗатворањето ќе ги отфрли. Да се затвори прозорецот?"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(discardQuestion(c.action, c.count).toStdString(), c.text) << c.count;
}

TEST_F(PersonsWindowTest, MenuCommandsEditPostDiscardAndSelect) {
    start();
    gridCurrent(1, 0);
    menuAction("Edit record")->trigger();
    EXPECT_EQ(mark(), PersonsModel::editMark());
    menuAction("Discard changes")->trigger();
    EXPECT_EQ(mark(), PersonsModel::browseMark());
    menuAction("Add record")->trigger();
    EXPECT_EQ(grid()->model()->rowCount(), 5);
    EXPECT_EQ(grid()->currentIndex().row(), 4);
    // Posting an untouched new record drops it, so the rows go from 5 back to 4 and nothing is
    // left for a save.
    menuAction("Save changes")->trigger();
    EXPECT_EQ(grid()->model()->rowCount(), 4) << "an untouched record is not posted";
    menuAction("Select All records")->trigger();
    EXPECT_EQ(grid()->selectionModel()->selectedRows().size(), 4);
    menuAction("UnSelect All records")->trigger();
    EXPECT_TRUE(grid()->selectionModel()->selectedRows().isEmpty());
    // Clearing the selection leaves the current index in place, and "Select record" must act on
    // that row.
    const QModelIndex current = grid()->currentIndex();
    menuAction("Select record")->trigger();
    ASSERT_EQ(grid()->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(grid()->selectionModel()->selectedRows()[0].row(), current.row());
    menuAction("UnSelect record")->trigger();
    EXPECT_TRUE(grid()->selectionModel()->selectedRows().isEmpty());
    EXPECT_TRUE(reports.empty());
}

TEST_F(PersonsWindowTest, ColumnLayoutIsSavedAndRestoredAcrossRuns) {
    start();
    QHeaderView* header = grid()->horizontalHeader();
    header->resizeSection(1, 210);
    // Moves logical column 3 to the front. Columns keep their logical numbers when moved, so the
    // later check asks which logical column stands at visual place 0.
    header->moveSection(header->visualIndex(3), 0);
    menuAction("Save column layout")->trigger();
    form.reset();

    start();
    // The earlier header was destroyed with the first window, so the pointer has to be fetched
    // again.
    header = grid()->horizontalHeader();
    EXPECT_EQ(grid()->columnWidth(1), 150) << "a new run starts with the fixed layout";
    menuAction("Restore column layout")->trigger();
    EXPECT_EQ(grid()->columnWidth(1), 210);
    EXPECT_EQ(header->logicalIndex(0), 3);
}

TEST_F(PersonsWindowTest, SetupShowsAndHidesColumns) {
    start();
    // Sets the third column's box in the Setup dialog once it is up, and accepts.
    auto answerSetup = [](bool shown) {
        // The timer fires inside the dialog's event loop, after this lambda has returned, so the
        // flag is captured by value.
        QTimer::singleShot(0, [shown] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // The boxes are numbered from 1 and the grid's columns from 0: SetupColumn3 belongs to
            // column 2.
            dialog->findChild<QCheckBox*>("SetupColumn3")->setChecked(shown);
            dialog->accept();
        });
    };
    answerSetup(false);
    menuAction("Setup...")->trigger();
    EXPECT_TRUE(grid()->isColumnHidden(2));
    EXPECT_FALSE(grid()->isColumnHidden(1));
    answerSetup(true);
    menuAction("Setup...")->trigger();
    EXPECT_FALSE(grid()->isColumnHidden(2));
}

// Pixels that differ clearly from the background: the drawn text.
int inkPixels(const QImage& image, QColor background) {
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // The differences of the three channels are added up, 765 at most. Navy text on white
            // gives 255 + 255 + 127 = 637 and counts, while a faint edge pixel of 230, 230, 230
            // gives 75 and does not.
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                    std::abs(c.blue() - background.blue()) >
                150)
                ++ink;
        }
    return ink;
}

// The saved screenshot shows each control's Cyrillic text: the control's area
// holds about as much ink as the same text rendered in the control's font.
TEST_F(PersonsWindowTest, ScreenshotShowsTheCyrillicTextOfTheControls) {
    start();
    type(1, "Тодор");
    type(2, "Ѓорѓиевски");
    type(5, "тајна");
    // Takes the focus to a field that is not compared, so that a text cursor adds no ink to the
    // fields that are.
    edit(6)->setFocus();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("personsedit-window.png");
    ASSERT_TRUE(form->grab().save(path));
    // Read back from the saved file, so the file itself is tested and not only the picture in
    // memory. The format is the one used for the reference image.
    const QImage shot = QImage(path).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shot.isNull());

    struct Shown {
        const char* name;
        QString text; // what the control must show
    };
    const Shown controls[] = {
        {"DBEdit1", "Тодор"},  {"DBEdit2", "Ѓорѓиевски"},
        {"DBEdit3", ""},       {"DBEdit5", QString(5, PersonsModel::maskCharacter())},
        {"Label2", "презиме"}, {"Label4", "корисник"},
    };
    for (const Shown& c : controls) {
        SCOPED_TRACE(c.name);
        auto* w = form->findChild<QWidget*>(c.name);
        ASSERT_NE(w, nullptr);
        const bool label = qobject_cast<QLabel*>(w) != nullptr;
        // A label shows the form's background behind its text and a field has its own base colour.
        // A wrong background would make the whole area count as ink.
        const QColor background =
            label ? form->palette().color(QPalette::Window) : w->palette().color(QPalette::Base);
        const QColor ink = w->palette().color(label ? QPalette::WindowText : QPalette::Text);
        // A font without the glyph may draw a substitute box in both the window and the reference,
        // and their ink would agree. This check catches what the comparison cannot.
        for (const QChar ch : c.text)
            EXPECT_TRUE(QFontMetrics(w->font()).inFont(ch))
                << "no glyph for U+" << std::hex << int(ch.unicode());

        QImage reference(w->size(), QImage::Format_RGB32);
        reference.fill(background);
        QPainter painter(&reference);
        painter.setFont(w->font());
        painter.setPen(ink);
        // The text is centred here wherever the control places it, because only the number of
        // pixels is compared and not their position.
        painter.drawText(reference.rect(), Qt::AlignCenter, c.text);
        painter.end();

        // geometry() is in the parent's coordinates, which match those of the screenshot for
        // controls placed directly in the form.
        const int drawn = inkPixels(shot.copy(w->geometry()), background);
        const int expected = inkPixels(reference, background);
        // An empty field must have no ink at all. It is handled apart because the lower limit on
        // the reference below could not hold for it.
        if (c.text.isEmpty()) {
            EXPECT_EQ(drawn, 0);
            continue;
        }
        // Makes sure that the reference has drawn something; with an expected value of 0 the
        // tolerance would be 0 too, and a blank control would pass.
        EXPECT_GT(expected, 20);
        // A quarter either way, in whole numbers: 200 expected pixels allow 150 to 250. This
        // leaves room for small differences in how the control and the painter place the same
        // text.
        EXPECT_NEAR(drawn, expected, expected / 4) << "ink in the screenshot against the render";
    }
}
