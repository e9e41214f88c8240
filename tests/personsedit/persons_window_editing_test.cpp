// Editing in the fields and the grid: Enter, Insert, Esc, typing into a cell,
// the masked passwords, and the new record left untouched.
#include "persons_window_fixture.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <functional>
#include <string>

using namespace personsedit;
using namespace personsedit::test;

TEST_F(PersonsWindowTest, EnterWalksTheFieldsAndEndsOnSaveWithoutSaving) {
    const Rows before = allPersons(admin);
    start();
    const Qt::KeyboardModifiers modifiers[] = {Qt::NoModifier, Qt::ShiftModifier,
                                               Qt::ControlModifier, Qt::AltModifier};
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
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, m);
        EXPECT_EQ(QApplication::focusWidget(), button("Button1"));
        EXPECT_EQ(mark(), PersonsModel::insertMark()) << "moving the focus does not post";
        EXPECT_EQ(allPersons(admin), before);
    }
    EXPECT_EQ(edit(1)->text(), "xxxx");
    EXPECT_EQ(cell(4, 5), "xxxx") << "the text went into the record on leaving the field";
    EXPECT_EQ(edit(5)->displayText(), QString(4, PersonsModel::maskCharacter()));
}

TEST_F(PersonsWindowTest, PasswordsOfAnyLengthAreMaskedInFieldAndGridAndStoredExactly) {
    start();
    const QString passwords[] = {"p", "Tajna-Lozinka 2019", "AB12CD3-EF45GH6-IJ78KL9-MN01OP2"};
    for (int i = 0; i < 3; ++i) {
        type(4, QString("user%1").arg(i));
        type(5, passwords[i]);
        edit(6)->setFocus();
        const QString mask(passwords[i].size(), PersonsModel::maskCharacter());
        EXPECT_EQ(edit(5)->displayText(), mask);
        EXPECT_EQ(cell(markedRow(), kPasswordColumn), mask);
        QTest::mouseClick(button("BitBtn1"), Qt::LeftButton);
    }
    // The grid's cell editor masks too.
    gridCurrent(4, kPasswordColumn);
    grid()->edit(grid()->currentIndex());
    auto* editor = grid()->findChild<QLineEdit*>("SMDBGrid1Editor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->echoMode(), QLineEdit::Password);
    EXPECT_EQ(editor->text(), passwords[0]);
    QTest::keyClick(editor, Qt::Key_Escape);

    QTest::mouseClick(button("Button1"), Qt::LeftButton);
    EXPECT_TRUE(reports.empty());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(admin.scalar(QString("SELECT password FROM baza.lica WHERE `user`='user%1'")
                                   .arg(i)
                                   .toStdString()),
                  passwords[i].toStdString());
}

TEST_F(PersonsWindowTest, InsertKeyStartsARecordInFrontOfTheCurrentRow) {
    start();
    gridCurrent(2, 0);
    const QString third = cell(2, 3);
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
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(cell(1, 1), old) << "the cell's pending edit is dropped";
    typeText("Ново");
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
    const std::string id = *listedPersons(admin)[1][0];
    gridCurrent(1, 1);
    const QString old = cell(1, 1);
    typeText("Друго");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(indicator(1), PersonsModel::editMark());
    menuAction("Save changes")->trigger();
    ASSERT_EQ(indicator(1), PersonsModel::browseMark()) << "posted";
    ASSERT_NE(old, "Друго");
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
        QWidget* editor = QApplication::focusWidget();
        ASSERT_EQ(editor->objectName(), "SMDBGrid1Editor");
        ASSERT_EQ(grid()->currentIndex().column(), 2);
        ASSERT_EQ(mark(), PersonsModel::editMark());
        QString seen;
        if (c.answer)
            answerNextBox(c.answer, &seen);
        QTest::keyClick(editor, c.key, c.modifiers);
        if (c.answer) {
            EXPECT_EQ(seen, "Delete a record?");
        }
        EXPECT_EQ(mark(), markOf(c.stateAfter));
        EXPECT_EQ(grid()->model()->rowCount(), c.rowsAfter);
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
