// Unsaved changes: closing and refreshing ask before they drop them, in the
// words of the discard question.
#include "persons_window_fixture.h"

#include <discard_question.h>

#include <QApplication>
#include <QTest>

#include <string>

using namespace personsedit;
using namespace personsedit::test;

// No keeps the window and both changes, Yes closes it and leaves the table as it was, and without
// changes the window closes with no box, so that case's answer goes unused.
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
    const Case cases[] = {
        {true, "Не", question, false},
        {true, "Да", question, true},
        {false, "Да", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.answer) + (c.changes ? " with changes" : " without"));
        loadPersons(admin);
        form.reset();
        // Taken after the reload and before the window opens, so the comparison after closing
        // covers whatever the window wrote in between, including to rows with ids up to 2, which
        // listedPersons() leaves out.
        const Rows before = allPersons(admin);
        start();
        if (c.changes) {
            // Three steps that make two pending changes: a new person, an edit to the first row,
            // then the deletion of that same row. The edit goes with the deleted row, so the
            // question says 2 and not 3. Enter in column 1 stays on the row, which is why the
            // deletion hits id 3.
            type(1, "Незапишан");
            QTest::mouseClick(button("BitBtn1"), Qt::LeftButton);
            gridCurrent(0, 1);
            typeText("Друго");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTest::mouseClick(button("BitBtn2"), Qt::LeftButton); // Марија, edit and all
        }
        QString seen;
        // Must be set up before close(), which does not return until the question is answered. If
        // no box comes, seen stays empty and matches the empty question of the third case.
        answerNextBox(c.answer, &seen);
        EXPECT_EQ(form->close(), c.closes);
        EXPECT_EQ(seen, c.question);
        EXPECT_EQ(form->isVisible(), !c.closes);
        if (c.closes) {
            // The window is destroyed before the table is read, so a write made during its
            // destruction would show up too.
            form.reset();
            EXPECT_EQ(allPersons(admin), before) << "nothing of the discarded changes is written";
            continue;
        }
        EXPECT_EQ(pendingShown(), 2u) << "everything as it was";
        // The count alone would not prove that the changes survived the No. Saving them has to
        // insert the new name and delete id 3.
        QTest::mouseClick(button("Button1"), Qt::LeftButton);
        EXPECT_TRUE(reports.empty());
        EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza.lica WHERE ime='Незапишан'"), "1");
        EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza.lica WHERE id=3"), "0");
    }
}

// The edit is in row 0 while row 2 is current, so a single refresh shows both that the edit is
// dropped and that the selection stays where it was.
TEST_F(PersonsWindowTest, RefreshDropsUnsavedChangesAndKeepsTheCurrentRow) {
    start();
    gridCurrent(0, 0);
    typeText("Несочувано");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    gridCurrent(2, 0);
    const QString user = cell(2, 3);
    // Written through another connection, so the new status can reach the window only if the
    // refresh reads the table again.
    admin.exec("UPDATE baza.lica SET status='од друг' WHERE `user`='" + user.toStdString() + "'");
    QString seen;
    answerNextBox("Да", &seen);
    menuAction("Refresh")->trigger();
    EXPECT_EQ(seen, QString::fromUtf8("Има 1 незапишана промена.\n"
                                      "Освежувањето ќе ја отфрли. Да се освежи списокот?"));
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(pendingShown(), 0u);
    // Grid column 0 is ime, which is index 1 in the table's own rows because id comes first there.
    EXPECT_EQ(cell(0, 0).toStdString(), *listedPersons(admin)[0][1]);
    EXPECT_EQ(grid()->currentIndex().row(), 2);
    // Edit fields number one higher than grid columns: edit(4) is column 3, the user, and edit(6)
    // is column 5, the status. They have to show the reread row, not the text from before.
    EXPECT_EQ(edit(4)->text(), user);
    EXPECT_EQ(edit(6)->text(), "од друг");
}

TEST_F(PersonsWindowTest, RefreshWithChangesAsksAndNoKeepsThemForTheSave) {
    struct Case {
        bool changes;
        const char* answer;
        QString question;
        // Also tells whether the list was read again: 0 means it was, which includes the case
        // without changes, where the refresh goes ahead unasked.
        size_t pendingAfter;
    };
    const QString question = QString::fromUtf8("Има 2 незапишани промени.\n"
                                               "Освежувањето ќе ги отфрли. Да се освежи "
                                               "списокот?");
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
        // Touches a row that the test does not edit in the window, so cell(3, 2) tells a reread
        // list from a kept one.
        admin.exec("UPDATE baza.lica SET mb='0000000000000' WHERE id=6");
        QString seen;
        answerNextBox(c.answer, &seen);
        menuAction("Refresh")->trigger();
        // The 2 counts the text still sitting in the first-name field, so that text must be taken
        // into the record before the question is put together.
        EXPECT_EQ(seen, c.question);
        EXPECT_TRUE(reports.empty());
        EXPECT_EQ(pendingShown(), c.pendingAfter);
        const bool refreshed = c.pendingAfter == 0;
        EXPECT_EQ(cell(3, 2), refreshed ? "0000000000000" : "1402988450044");
        EXPECT_EQ(cell(1, 5), c.changes && !refreshed ? "гостин" : "царински застапник");
        // After No the save must write both edits; after Yes it must find nothing left to write.
        // The kept name is ЉубицаНова because type() adds to the text already in the field.
        QTest::mouseClick(button("Button1"), Qt::LeftButton);
        EXPECT_TRUE(reports.empty());
        EXPECT_EQ(admin.scalar("SELECT status FROM baza.lica WHERE id=4"),
                  refreshed ? "царински застапник" : "гостин");
        EXPECT_EQ(admin.scalar("SELECT ime FROM baza.lica WHERE id=5"),
                  refreshed ? "Љубица" : "ЉубицаНова");
    }
}

TEST(DiscardQuestion, CountsTheChangesInMacedonianSingularOrPlural) {
    struct Case {
        DiscardingAction action;
        size_t count;
        const char* text;
    };
    // The noun is singular for counts ending in 1 but not in 11, hence 1 and 21 against 11 and
    // 111. The pronoun follows the real quantity instead: 21 takes the singular noun but the
    // plural "ги", and "ја" stands with 1.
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
