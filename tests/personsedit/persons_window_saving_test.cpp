// Saving: what reaches the server, a save the server refuses or loses, and a
// save over another user's change with its remedies.
#include "persons_window_fixture.h"

#include <baza_ui/error_report.h>

#include <QApplication>
#include <QItemSelectionModel>
#include <QTest>

#include <vector>

using namespace personsedit;
using namespace personsedit::test;

TEST_F(PersonsWindowTest, FirstNameThenTwoNewPersonsThenSaveStoresOnePerson) {
    const Rows before = allPersons(admin);
    start();
    type(1, "Ангела");
    QTest::mouseClick(button("BitBtn1"), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), edit(1));
    EXPECT_TRUE(edit(1)->text().isEmpty());
    QTest::mouseClick(button("BitBtn1"), Qt::LeftButton);
    // Four listed persons, the posted "Ангела" and one empty record make 6. The second click came
    // on an untouched record, so it added no further row.
    EXPECT_EQ(grid()->model()->rowCount(), 6) << "one posted, one new empty record";
    QTest::mouseClick(button("Button1"), Qt::LeftButton);
    EXPECT_TRUE(reports.empty());
    const Rows after = allPersons(admin);
    ASSERT_EQ(after.size(), before.size() + 1);
    // The id is taken from the row itself because the server assigns it. The fields that were not
    // typed into must equal an empty Value.
    EXPECT_EQ(after.back(),
              (std::vector<baza::Value>{after.back()[0], "Ангела", {}, {}, {}, {}, {}}));
    EXPECT_EQ(mark(), PersonsModel::browseMark());
    // The save drops the untouched new record, which leaves the four earlier persons and the
    // stored one, with the first row current.
    EXPECT_EQ(grid()->model()->rowCount(), 5);
    EXPECT_EQ(indicator(0), PersonsModel::browseMark());
    EXPECT_EQ(edit(1)->text(), QString::fromStdString(*listedPersons(admin)[0][1]));
}

// A server whose init_connect turns autocommit off for accounts without SUPER
// (as hosted servers do), with lica in InnoDB: a saved person is on the server
// for good, also once the window is closed and its connection gone.
TEST_F(PersonsWindowTest, SavedPersonStaysWhenInitConnectTurnsAutocommitOff) {
    // Sets up the account and the server-wide setting, and undoes both in its destructor, so that
    // they are removed even when an ASSERT leaves the test early. Otherwise init_connect would go
    // on acting on later connections of other tests.
    struct Account {
        baza::test::AdminDb& admin;
        Account(baza::test::AdminDb& a) : admin(a) {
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
    admin.exec("ALTER TABLE baza.lica ENGINE=InnoDB");
    // The server skips init_connect for accounts with SUPER. If the account had it, autocommit
    // would stay on and the test would pass without trying the case.
    ASSERT_EQ(admin.scalar("SELECT COUNT(*) FROM mysql.user WHERE user='pe_operator' AND "
                           "Super_priv='N'"),
              "1");

    // The window has to connect after init_connect is set, as the server runs it once, when a
    // connection is made.
    start(baza::test::accountSettings("pe_operator", "Pe-op-17"));
    type(1, "Трајна");
    type(2, "Личност");
    QTest::mouseClick(button("Button1"), Qt::LeftButton);
    EXPECT_TRUE(reports.empty()) << reports.all().front().text;
    EXPECT_TRUE(form->close()) << "nothing pending, no question";
    // Ending the connection rolls back whatever was not committed, so the count below, read over
    // the admin's own connection, finds the person only if the save committed.
    form.reset();
    EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza.lica WHERE ime='Трајна' AND "
                           "prezime='Личност'"),
              "1");
}

// Leaves three changes to save: a valid new person, a number too long for its column on row 0, and
// a character outside the code page on row 1. Each failure is then put right in turn, with the
// server and the window checked after every save.
TEST_F(PersonsWindowTest, FailedSaveShowsTheReasonKeepsChangesAndRetrySendsNothingTwice) {
    start();
    type(1, "Нова");
    type(2, "Личност");
    gridCurrent(0, 2);            // posts the new person
    typeText("1234567890123456"); // mb is 13 long
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    gridCurrent(1, 0);
    typeText("王");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::mouseClick(button("Button1"), Qt::LeftButton);
    EXPECT_EQ(reports.only(), "Data too long for column 'mb' at row 1\nМарија Петровска.");
    EXPECT_EQ(reports.all()[0].title, baza::programTitle());
    // The new person was stored although the same save was refused on Марија. The same count at
    // the end of the test shows that the retries did not insert it again.
    EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza.lica WHERE ime='Нова'"), "1");
    EXPECT_EQ(admin.scalar("SELECT mb FROM baza.lica WHERE id=3"), "1203985455017");
    // Марија and Горан are still pending, while the stored person is no longer counted. Asking for
    // the count triggers Refresh, but the question is answered "Не", so the changes stay.
    EXPECT_EQ(pendingShown(), 2u);
    EXPECT_EQ(cell(1, 0), "王") << "the window keeps its state";

    reports.clear();
    gridCurrent(0, 2);
    typeText("1111111111111");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // This save gets past Марија, whose number now has 13 digits, and stops at Горан, so the
    // message names a different person than before.
    QTest::mouseClick(button("Button1"), Qt::LeftButton);
    EXPECT_EQ(
        reports.only(),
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
    // Leaving the new record posts it in the window, so that two unsaved changes, an insert and an
    // update, are waiting when the server goes down.
    gridCurrent(1, 5);
    typeText("шеф");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Stopping the server cuts the window's connection, so the save has to connect again before it
    // can send anything.
    baza::test::scratchServer("stop");
    baza::test::scratchServer("start");
    QTest::mouseClick(button("Button1"), Qt::LeftButton);
    EXPECT_TRUE(reports.empty()) << reports.all().front().text;
    // The fixture's admin connection was cut by the restart as well, so the results are read over
    // a new one.
    baza::test::AdminDb after;
    EXPECT_EQ(after.scalar("SELECT COUNT(*) FROM baza.lica WHERE ime='Рестарт'"), "1");
    EXPECT_EQ(after.scalar("SELECT status FROM baza.lica WHERE id=4"), "шеф");
    // Equal counts show that the window lists the stored person once and holds no further new
    // record.
    EXPECT_EQ(grid()->model()->rowCount(), static_cast<int>(listedPersons(after).size()));
}

TEST_F(PersonsWindowTest, SaveOverAnotherUsersChangeIsRefusedInTheProgramsWords) {
    start();
    gridCurrent(1, 5);
    typeText("гостин");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Changes the row on the server after the window has read it, so the save works from an
    // outdated copy of the person with id 4, on grid row 1.
    admin.exec("UPDATE baza.lica SET status='шеф' WHERE id=4");
    QTest::mouseClick(button("Button1"), Qt::LeftButton);
    EXPECT_EQ(reports.only(), changedElsewhereText("Горан", "Стојановски").shown());
    EXPECT_EQ(grid()->currentIndex().row(), 1);
    // The refused save must leave the other user's value on the server, while the window still
    // holds its own as one pending change.
    EXPECT_EQ(admin.scalar("SELECT status FROM baza.lica WHERE id=4"), "шеф");
    EXPECT_EQ(pendingShown(), 1u);
    EXPECT_EQ(cell(1, 5), "гостин") << "the window keeps the operator's change";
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
    const Case cases[] = {
        {"Discard changes", Remedy::DiscardCommand, "Марија"},
        {"Esc", Remedy::Esc, "Марија"},
        {"re-read the person", Remedy::RereadCommand, "МаријаА"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one fixture, so each reloads the persons and opens a new window.
        // Otherwise the second case would meet the names and statuses that the first one saved.
        loadPersons(admin);
        form.reset();
        start();
        // Plays user A with a list of its own and no window. It saves after the window has read
        // its rows, so the window's copy of Марија is out of date before she is edited there.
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
        // The message names her as "МаријаБ", the name typed in this window, not the one user A
        // has stored.
        EXPECT_EQ(reports.only(), changedElsewhereText("МаријаБ", "Петровска").shown());
        EXPECT_EQ(grid()->currentIndex().row(), 0) << "her row is the current one";
        const QModelIndexList highlighted = grid()->selectionModel()->selectedRows();
        ASSERT_EQ(highlighted.size(), 1);
        EXPECT_EQ(highlighted[0].row(), 0) << "and the highlighted one";
        EXPECT_EQ(edit(1)->text(), "МаријаБ") << "the fields show this window's version";
        EXPECT_EQ(edit(4)->text(), "marija");
        // The refusal on the first row leaves all three edits pending, including the two that
        // conflict with nobody.
        EXPECT_EQ(pendingShown(), 3u);
        reports.clear();

        switch (c.remedy) {
        case Remedy::DiscardCommand:
            menuAction("Discard changes")->trigger();
            break;
        case Remedy::Esc:
            // The key goes straight to the grid, so Esc is tried as a command on the current
            // record whichever widget has the focus.
            QTest::keyClick(grid(), Qt::Key_Escape);
            break;
        case Remedy::RereadCommand:
            menuAction(PersonsGrid::rereadPersonCaption())->trigger();
            break;
        }
        EXPECT_TRUE(reports.empty());
        // Discarding and Esc bring back "Марија", the name as the window first read it. Re-reading
        // fetches the row from the server and so shows "МаријаА".
        EXPECT_EQ(edit(1)->text(), c.imeShownAfter);
        EXPECT_EQ(cell(0, 0), c.imeShownAfter);
        // The count falls from 3 to 2: the remedy has dropped her change alone.
        EXPECT_EQ(pendingShown(), 2u);
        EXPECT_EQ(cell(1, 5), "гостин");
        EXPECT_EQ(cell(2, 5), "шеф");

        QTest::mouseClick(button("Button1"), Qt::LeftButton);
        EXPECT_TRUE(reports.empty());
        // User A's name must survive the second save even after Discard or Esc, where the window
        // still showed the older "Марија": a row without a pending change is not written.
        EXPECT_EQ(admin.scalar("SELECT ime FROM baza.lica WHERE id=3"), "МаријаА");
        EXPECT_EQ(admin.scalar("SELECT status FROM baza.lica WHERE id=4"), "гостин");
        EXPECT_EQ(admin.scalar("SELECT status FROM baza.lica WHERE id=5"), "шеф");
        // A count of 0 means that Refresh asked nothing, so by now no change is left in the
        // window.
        EXPECT_EQ(pendingShown(), 0u);
    }
}
