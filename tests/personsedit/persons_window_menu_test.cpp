// The grid's menu: its commands, the column layout kept across runs, the
// Setup dialog's columns.
#include "persons_window_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStringList>
#include <QTimer>

using namespace personsedit;
using namespace personsedit::test;

// menuAction looks through the submenus as well, so this fixes the commands and their texts but
// not the level of the menu at which they stand.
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
    for (const QString& command : commands)
        EXPECT_NE(menuAction(command), nullptr) << command.toStdString();
    EXPECT_NE(menuAction("Select/Unselect records"), nullptr);
}

TEST_F(PersonsWindowTest, MenuCommandsEditPostDiscardAndSelect) {
    start();
    // Moving off the new record that the start opened drops it, as nothing was typed into it. Four
    // persons remain, which is why adding a record below gives 5 rows, the new one at index 4.
    gridCurrent(1, 0);
    menuAction("Edit record")->trigger();
    EXPECT_EQ(mark(), PersonsModel::editMark());
    menuAction("Discard changes")->trigger();
    EXPECT_EQ(mark(), PersonsModel::browseMark());
    menuAction("Add record")->trigger();
    EXPECT_EQ(grid()->model()->rowCount(), 5);
    EXPECT_EQ(grid()->currentIndex().row(), 4);
    menuAction("Save changes")->trigger();
    EXPECT_EQ(grid()->model()->rowCount(), 4) << "an untouched record is not posted";
    menuAction("Select All records")->trigger();
    EXPECT_EQ(grid()->selectionModel()->selectedRows().size(), 4);
    menuAction("UnSelect All records")->trigger();
    EXPECT_TRUE(grid()->selectionModel()->selectedRows().isEmpty());
    // The current row is noted before selecting, since "Select record" must act on that row and
    // "UnSelect record" must clear it again.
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
    // moveSection takes visual positions, so the position of column 3 is looked up before it is
    // moved to the front. The width set for column 1 belongs to the logical column and goes with
    // it wherever it stands.
    header->moveSection(header->visualIndex(3), 0);
    menuAction("Save column layout")->trigger();
    // Destroys the first window, so that the second run can know the layout solely from what was
    // saved. The settings directory belongs to the test and outlasts both windows.
    form.reset();

    start();
    // The earlier header went away with the first window, so the pointer must be fetched again.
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
        // The dialog keeps trigger from returning, so the answer has to be scheduled before it.
        // The inner lambda copies shown because the timer fires after answerSetup has returned.
        QTimer::singleShot(0, [shown] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            dialog->findChild<QCheckBox*>("SetupColumn3")->setChecked(shown);
            dialog->accept();
        });
    };
    answerSetup(false);
    menuAction("Setup...")->trigger();
    // The check box names count from 1 and the model's columns from 0, so "SetupColumn3" governs
    // column 2. Column 1 is checked too, to catch a shift by one.
    EXPECT_TRUE(grid()->isColumnHidden(2));
    EXPECT_FALSE(grid()->isColumnHidden(1));
    answerSetup(true);
    menuAction("Setup...")->trigger();
    EXPECT_FALSE(grid()->isColumnHidden(2));
}
