// The window's start: the list it opens with its new record, the opening step
// run once, and a start that cannot open the list or read one of its columns.
#include "persons_window_fixture.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

using namespace personsedit;
using namespace personsedit::test;

TEST_F(PersonsWindowTest, StartOpensTheListWithAnEmptyNewRecordAndFocusOnTheFirstName) {
    start();
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(QApplication::focusWidget(), edit(1));
    for (int n = 1; n <= 6; ++n)
        EXPECT_TRUE(edit(n)->text().isEmpty());
    const Rows server = listedPersons(admin);
    ASSERT_EQ(grid()->model()->rowCount(), static_cast<int>(server.size()) + 1);
    EXPECT_EQ(mark(), PersonsModel::insertMark());
    EXPECT_EQ(indicator(static_cast<int>(server.size())), PersonsModel::insertMark());
    for (size_t r = 0; r < server.size(); ++r)
        EXPECT_EQ(cell(static_cast<int>(r), 3).toStdString(), *server[r][4]);
    for (int r = 0; r < grid()->model()->rowCount(); ++r)
        for (const char* builtIn : {"admin", "servis"})
            EXPECT_NE(cell(r, 3), builtIn);
}

TEST_F(PersonsWindowTest, OpeningStepRunsOncePerStart) {
    start();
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

TEST_F(PersonsWindowTest, FailedOpeningLeavesEveryButtonOnAClosedDataset) {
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
        reports.clear();
        QTest::mouseClick(button(name), Qt::LeftButton);
        EXPECT_EQ(reports.only(), "MyQuery1: Cannot perform this operation on a closed dataset.");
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
    gridCurrent(1, 1);
    EXPECT_EQ(cell(1, 5), "");
    EXPECT_EQ(edit(2)->text(), "Стојановски");
    QTest::mouseClick(button("Button1"), Qt::LeftButton);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza.lica WHERE ime='Безстатусна'"), "1");
}
