// The window on a server that other workstations use at the same time: every
// refusal names its person and makes them current, a table held by another
// session ends the save after the bound with the holder named, the current row
// stays in view among hundreds, and typed text survives refreshes of other
// fields. The server's table is the judge.
#include "test_helpers.h"

#include <baza_data/connection.h>
#include <baza_ui/language.h>
#include <captured_reports.h>
#include <persons_grid.h>
#include <persons_list.h>
#include <persons_model.h>
#include <persons_window.h>
#include <scoped_environment.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <memory>

using namespace personsedit;
using namespace personsedit::test;
using State = PersonsList::State;

namespace {

// Key events straight to `target`, whichever control has the focus (Cyrillic
// included, which QTest::keyClicks cannot send).
void typeInto(QWidget* target, const QString& text) {
    for (const QChar ch : text) {
        QTest::sendKeyEvent(QTest::Press, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

class BusySiteWindowTest : public ::testing::Test {
  protected:
    // In Macedonian, as the operator sees it.
    void SetUp() override {
        language = std::make_unique<baza::test::ScopedEnvironment>("LANG", "mk_MK.UTF-8");
        ASSERT_EQ(baza::installLanguage(), "mk");
        loadPersons(admin);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    }
    void TearDown() override {
        form.reset();
        language.reset();
        baza::installLanguage();
    }

    void start() {
        form = std::make_unique<PersonsWindow>(baza::test::scratchSettings());
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    QLineEdit* edit(int n) { return form->findChild<QLineEdit*>(QString("DBEdit%1").arg(n)); }
    QPushButton* button(const char* name) { return form->findChild<QPushButton*>(name); }
    PersonsGrid* grid() { return form->findChild<PersonsGrid*>("SMDBGrid1"); }
    int rows() { return grid()->model()->rowCount(); }
    // The unsaved changes the window counts, as its refresh question says it
    // (answered "Не", so that they stay); 0 when it asks nothing, and then
    // the list has been read anew.
    size_t pendingShown() {
        QString seen;
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seen = box->text();
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == "Не")
                        b->click();
            }
        });
        menuAction("Refresh")->trigger();
        QApplication::processEvents();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        if (seen.isEmpty())
            return 0;
        const int from = seen.indexOf(' ') + 1;
        return seen.mid(from, seen.indexOf(' ', from) - from).toULong();
    }
    void save() { QTest::mouseClick(button("Button1"), Qt::LeftButton); }
    // Types into a grid cell and leaves it with Enter.
    void typeCell(int row, int column, const QString& text) {
        grid()->setFocus();
        grid()->setCurrentIndex(grid()->model()->index(row, column));
        // The first key opens the cell's editor, which takes the rest.
        for (const QChar ch : text)
            typeInto(QApplication::focusWidget(), ch);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    QAction* menuAction(const QString& text) {
        auto* menu = grid()->findChild<QMenu*>("SMDBGrid1Menu");
        QList<QMenu*> menus = menu->findChildren<QMenu*>();
        menus << menu;
        for (QMenu* m : menus)
            for (QAction* action : m->actions())
                if (action->text() == text)
                    return action;
        return nullptr;
    }
    // Whether the grid's current row is wholly inside its viewport.
    bool currentRowFullyShown() {
        const QModelIndex current = grid()->currentIndex();
        if (!current.isValid())
            return false;
        QApplication::processEvents();
        const QRect row = grid()->visualRect(current);
        return grid()->viewport()->rect().contains(row);
    }

    baza::test::AdminDb admin;
    baza::test::CapturedReports reports;
    QTemporaryDir settingsDir;
    std::unique_ptr<PersonsWindow> form;
    std::unique_ptr<baza::test::ScopedEnvironment> language;
};

} // namespace

// Горан (row 1) changed first, then Марија (row 0) refused by the server, then
// Никола (row 3): the box names Марија, she becomes current, Горан is written,
// she and Никола stay pending and are written once she is mended.
TEST_F(BusySiteWindowTest, ServerRefusalOfAValueNamesThePersonAndMakesThemCurrent) {
    struct Case {
        const char* what;
        int column;
        QString refused;
        QString mended;
        std::string message;
    };
    const Case cases[] = {
        {"too long", 5, "оператор на царинската служба", "оператор",
         "Data too long for column 'status' at row 1"},
        {"a duplicate", 3, "goran", "marija2", "Duplicate entry 'goran' for key 'user'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadPersons(admin);
        admin.exec("ALTER TABLE baza.lica ADD UNIQUE KEY `user` (`user`)");
        reports.clear();
        start();
        typeCell(1, 2, "1111111111111");
        typeCell(0, c.column, c.refused);
        typeCell(3, 5, "шеф");
        save();
        EXPECT_EQ(reports.only(), c.message + "\nМарија Петровска.");
        EXPECT_EQ(grid()->currentIndex().row(), 0);
        EXPECT_EQ(edit(1)->text(), "Марија");
        EXPECT_EQ(edit(c.column + 1)->text(), c.refused) << "the operator's version is shown";
        EXPECT_EQ(admin.scalar("SELECT mb FROM baza.lica WHERE id=4"), "1111111111111");
        EXPECT_EQ(admin.scalar("SELECT status FROM baza.lica WHERE id=6"), "книговодител");
        EXPECT_EQ(pendingShown(), 2u);

        reports.clear();
        typeCell(0, c.column, c.mended);
        save();
        EXPECT_TRUE(reports.empty()) << reports.all().front().text;
        EXPECT_EQ(admin.scalar("SELECT status FROM baza.lica WHERE id=6"), "шеф");
        EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza.lica WHERE id=3 AND (status='" +
                               c.mended.toStdString() + "' OR `user`='" + c.mended.toStdString() +
                               "')"),
                  "1");
        form.reset();
    }
}

// A new person whose login name another person has: the claimed id is not the
// duplicate, so the refusal is the server's, for that person.
TEST_F(BusySiteWindowTest, NewPersonWithATakenLoginNameIsRefusedForThatPerson) {
    admin.exec("ALTER TABLE baza.lica ADD UNIQUE KEY `user` (`user`)");
    start();
    typeInto(edit(1), "Нова");
    typeInto(edit(4), "goran");
    save();
    EXPECT_EQ(reports.only(), "Duplicate entry 'goran' for key 'user'\nНова.");
    EXPECT_EQ(edit(1)->text(), "Нова");
    EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza.lica"), "6");
    reports.clear();
    edit(4)->setFocus();
    edit(4)->selectAll();
    typeInto(edit(4), "nova");
    save();
    EXPECT_TRUE(reports.empty()) << reports.all().front().text;
    EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza.lica WHERE ime='Нова' AND `user`='nova'"),
              "1");
}

// The conflict refusal names both remedies that keep the other changes, in the
// words of the grid's menu, and says what Refresh would do.
TEST_F(BusySiteWindowTest, ConflictAdviceNamesTheMenuCommandsAsTheMenuWordsThem) {
    start();
    typeCell(1, 5, "гостин");
    admin.exec("UPDATE baza.lica SET status='шеф' WHERE id=4");
    save();
    const std::string text = reports.only();
    EXPECT_TRUE(text.starts_with("Лицето е променето од друг корисник.\nГоран Стојановски\n"))
        << text;
    for (const QString& command :
         {PersonsGrid::rereadPersonCaption(), QString("Discard changes"), QString("Refresh")}) {
        SCOPED_TRACE(command.toStdString());
        ASSERT_NE(menuAction(command), nullptr) << "the menu has the command";
        EXPECT_NE(text.find("„" + command.toStdString() + "“"), std::string::npos) << text;
    }
    EXPECT_NE(text.find("„Refresh“ ги отфрла сите незапишани промени"), std::string::npos);
    EXPECT_EQ(text.find("Освежете"), std::string::npos) << "not the old advice";
}

// Another session holds lica (a report under LOCK TABLES) for longer than the
// bound: the save ends after about the bound, names the holder and the person,
// keeps every change, and "запиши" writes them once the table is free. Keys
// typed during the wait go nowhere.
TEST_F(BusySiteWindowTest, TableHeldLongerThanTheBoundEndsTheSaveWithTheHolderNamed) {
    struct Case {
        const char* what;
        const char* lock;
    };
    const Case cases[] = {
        {"read lock", "LOCK TABLES lica READ"},
        {"write lock", "LOCK TABLES lica WRITE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadPersons(admin);
        reports.clear();
        start();
        edit(1)->setFocus();
        typeInto(edit(1), "Нова");
        typeCell(1, 5, "шеф");
        baza::test::AdminDb report;
        report.exec("USE baza");
        report.exec(c.lock);
        // Keys typed while the save waits: into the focused control, into the
        // first-name field, and a space on "запиши".
        bool typedDuringTheWait = false;
        QTimer::singleShot(1000, form.get(), [&] {
            typedDuringTheWait = true;
            typeInto(QApplication::focusWidget(), "Изгубено");
            typeInto(edit(1), "Изгубено");
            QTest::keyClick(button("Button1"), Qt::Key_Space);
        });
        const auto started = std::chrono::steady_clock::now();
        save();
        const auto waited = std::chrono::steady_clock::now() - started;
        EXPECT_TRUE(typedDuringTheWait) << "the window answered during the wait";
        const std::string text = reports.only();
        EXPECT_GE(waited, std::chrono::seconds(kLockWaitSeconds) - std::chrono::milliseconds(100));
        EXPECT_LT(waited, std::chrono::seconds(4 * kLockWaitSeconds));
        EXPECT_TRUE(text.starts_with("Табелата lica ја држи друга сесија подолго од 5 s, па "
                                     "записот запре.\nНова\nСесии на baza:\n  корисник "
                                     "'root' од 'localhost', база baza"))
            << text;
        EXPECT_TRUE(text.ends_with("притиснете „запиши“ повторно.")) << text;
        EXPECT_EQ(grid()->currentIndex().row(), 4) << "the new person, the first change";
        EXPECT_EQ(edit(1)->text(), "Нова");
        for (int i = 1; i <= 6; ++i)
            EXPECT_FALSE(edit(i)->text().contains("Изгубено")) << "field " << i;
        EXPECT_EQ(pendingShown(), 2u);
        report.exec("UNLOCK TABLES");
        EXPECT_EQ(admin.scalar("SELECT status FROM baza.lica WHERE id=4"), "царински застапник");

        reports.clear();
        save();
        EXPECT_TRUE(reports.empty()) << reports.all().front().text;
        EXPECT_EQ(admin.scalar("SELECT status FROM baza.lica WHERE id=4"), "шеф");
        EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza.lica WHERE ime='Нова'"), "1");
        EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza.lica WHERE CONCAT_WS(' ', ime, "
                               "prezime, mb, `user`, password, status) LIKE '%Изгубено%'"),
                  "0");
        form.reset();
    }
}

// The holder's line comes from the server's list of sessions, where another
// account's name may hold any byte: it reaches the box escaped, never as the
// control characters themselves.
TEST_F(BusySiteWindowTest, AHoldersNameIsShownEscaped) {
    loadPersons(admin);
    const std::string account = "report\x1b[2J";
    admin.exec("DROP USER IF EXISTS '" + account + "'@'localhost'");
    admin.exec("CREATE USER '" + account + "'@'localhost' IDENTIFIED BY 'Otchet-4471'");
    admin.exec("GRANT SELECT, LOCK TABLES ON baza.* TO '" + account + "'@'localhost'");
    {
        baza::Connection report("report", "baza", baza::SqlMode::Strict,
                                baza::test::accountSettings(account, "Otchet-4471"));
        report.connect();
        report.executeRaw("LOCK TABLES lica READ");
        reports.clear();
        start();
        typeCell(1, 5, "шеф");
        save();
        const std::string text = reports.only();
        EXPECT_EQ(text.find('\x1b'), std::string::npos) << "no escape character reaches the box";
        EXPECT_NE(text.find("корисник 'report\\x1b[2J' од 'localhost', база baza"),
                  std::string::npos)
            << text;
        form.reset();
    }
    admin.exec("DROP USER '" + account + "'@'localhost'");
}

// Text typed into all six fields with no focus change between them (a window
// manager that gives the focus back to none of them): the save takes every
// field's text, not the first alone.
TEST_F(BusySiteWindowTest, TextTypedIntoSeveralFieldsIsAllTakenIn) {
    start();
    const QStringList texts = {"Нова", "Личност", "1234567890123", "nova", "Тајна-1", "оператор"};
    for (int i = 0; i < 6; ++i)
        typeInto(edit(i + 1), texts[i]);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(edit(i + 1)->text(), texts[i]) << "field " << i + 1;
    save();
    EXPECT_TRUE(reports.empty()) << reports.all().front().text;
    EXPECT_EQ(admin.rows("SELECT ime, prezime, mb, `user`, password, status FROM baza.lica "
                         "WHERE id>6"),
              (Rows{{"Нова", "Личност", "1234567890123", "nova", "Тајна-1", "оператор"}}));
}

// Hundreds of persons: the current row is always shown whole, after the start
// (the new record at the end), "нов корисник", a save, a refusal, Refresh and
// the re-read of one person.
TEST_F(BusySiteWindowTest, CurrentRowStaysFullyInViewAmongHundreds) {
    admin.exec("INSERT INTO baza.lica (ime, prezime) SELECT CONCAT('Лице', seq), 'Број' FROM "
               "mysql.seq_1_to_400");
    start();
    ASSERT_GT(rows(), 400);
    // Columns widened by the operator: the horizontal scroll bar takes its
    // height off the rows' room.
    grid()->setColumnWidth(1, 300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid()->horizontalScrollBar()->isVisible(); }))
        << grid()->horizontalScrollBar()->maximum();
    EXPECT_TRUE(currentRowFullyShown()) << "once the scroll bar is up";
    EXPECT_EQ(grid()->currentIndex().row(), rows() - 1);
    EXPECT_TRUE(currentRowFullyShown()) << "the new record at the start";

    typeInto(edit(1), "Нова");
    QTest::mouseClick(button("BitBtn1"), Qt::LeftButton);
    EXPECT_EQ(grid()->currentIndex().row(), rows() - 1);
    EXPECT_TRUE(currentRowFullyShown()) << "the next new record";

    // Far down, changed here and elsewhere: the refusal makes it current.
    const std::string far = grid()->model()->index(300, 0).data().toString().toStdString();
    typeCell(300, 5, "шеф");
    grid()->scrollToTop();
    admin.exec("UPDATE baza.lica SET status='гостин' WHERE ime='" + far + "'");
    save();
    EXPECT_FALSE(reports.empty());
    reports.clear();
    EXPECT_EQ(grid()->currentIndex().row(), 300);
    EXPECT_TRUE(currentRowFullyShown()) << "the refused person";

    menuAction("Discard changes")->trigger();
    grid()->scrollToTop();
    save();
    EXPECT_TRUE(reports.empty()) << reports.all().front().text;
    EXPECT_EQ(grid()->currentIndex().row(), 0);
    EXPECT_TRUE(currentRowFullyShown()) << "after the save";

    const int last = rows() - 1;
    grid()->setFocus();
    grid()->setCurrentIndex(grid()->model()->index(last, 0));
    EXPECT_TRUE(currentRowFullyShown()) << "the last row";
    grid()->scrollToTop();
    menuAction("Refresh")->trigger();
    EXPECT_EQ(grid()->currentIndex().row(), last);
    EXPECT_TRUE(currentRowFullyShown()) << "after a refresh";

    grid()->setCurrentIndex(grid()->model()->index(350, 0));
    grid()->scrollToTop();
    menuAction(PersonsGrid::rereadPersonCaption())->trigger();
    EXPECT_EQ(grid()->currentIndex().row(), 350);
    EXPECT_TRUE(currentRowFullyShown()) << "after reading one person anew";
}

// A new person typed into the fields and saved; the INSERT is held in a trigger
// and its session killed. With a namesake already in the table and the row not
// written, the next click writes the person once, beside the namesake. Written
// and then changed by another workstation, the next click cannot tell whose row
// that is: it names the person, makes them current and writes nothing;
// reading the person anew from the menu shows the table's version.
TEST_F(BusySiteWindowTest, NewPersonWhoseAnswerIsLostIsInTheTableOnce) {
    struct Case {
        const char* what;
        const char* when;
        bool namesake;
        const char* meanwhile; // another workstation, after the cut
    };
    const Case cases[] = {
        {"not written, a namesake in the table", "BEFORE", true, nullptr},
        {"written, then changed elsewhere", "AFTER", false,
         "UPDATE baza.lica SET status='гостин' WHERE ime='Нова'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadPersons(admin);
        if (c.namesake)
            admin.exec("INSERT INTO baza.lica (id, ime, prezime) VALUES (7, 'Нова', 'Личност')");
        reports.clear();
        start();
        edit(1)->setFocus();
        typeInto(edit(1), "Нова");
        edit(2)->setFocus();
        typeInto(edit(2), "Личност");
        {
            HeldWrite held(c.when, "INSERT");
            held.saveKilled([&] { save(); });
        }
        ASSERT_EQ(reports.all().size(), 1u);
        EXPECT_TRUE(
            reports.all()[0].text.starts_with("Lost connection to MySQL server during query"))
            << reports.all()[0].text;
        reports.clear();
        if (c.meanwhile)
            admin.exec(c.meanwhile);

        save();
        if (!c.meanwhile) {
            EXPECT_TRUE(reports.empty()) << reports.all().front().text;
            EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza.lica WHERE ime='Нова' AND "
                                   "prezime='Личност' AND status IS NULL"),
                      "2");
            EXPECT_EQ(rows(), static_cast<int>(listedPersons(admin).size()));
            form.reset();
            continue;
        }
        const std::string text = reports.only();
        EXPECT_TRUE(text.starts_with("Врската со серверот прекина додека се запишуваше ова ново "
                                     "лице"))
            << text;
        EXPECT_NE(text.find("\nНова Личност\nПромената се чува незапишана."), std::string::npos)
            << text;
        EXPECT_EQ(grid()->currentIndex().row(), rows() - 1);
        EXPECT_EQ(edit(1)->text(), "Нова");
        EXPECT_EQ(edit(6)->text(), "") << "the operator's version";
        EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza.lica WHERE ime='Нова'"), "1");

        reports.clear();
        QAction* reread = menuAction(PersonsGrid::rereadPersonCaption());
        ASSERT_NE(reread, nullptr);
        reread->trigger();
        EXPECT_TRUE(reports.empty()) << reports.all().front().text;
        EXPECT_EQ(edit(6)->text(), "гостин") << "the table's version";
        save();
        EXPECT_TRUE(reports.empty()) << reports.all().front().text;
        EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza.lica WHERE ime='Нова'"), "1");
        EXPECT_EQ(pendingShown(), 0u);
        form.reset();
    }
}
