// Deleting: the button, Ctrl+Del and the menu's command, their question, an
// empty list.
#include "persons_window_fixture.h"

#include <QItemSelectionModel>
#include <QTest>

#include <string>
#include <vector>

using namespace personsedit;
using namespace personsedit::test;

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

TEST_F(PersonsWindowTest, DeleteOnAnEmptyListShowsTheEmptyDataset) {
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
