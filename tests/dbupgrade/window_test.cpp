// The upgrade window as a real widget (offscreen), found by object name.
#include "database_dump.h"
#include "installation.h"
#include "program_run.h"
#include "test_files.h"

#include <baza_data/db_error.h>
#include <baza_ui/error_report.h>
#include <baza_ui/window_waiter.h>
#include <captured_reports.h>
#include <information_box.h>
#include <upgrade_window.h>

#include <general_log.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using baza::Value;
using baza::test::AdminDb;
using dbupgrade::UpgradeWindow;

using dbupgrade::test::contents;

namespace {

// How many pixels of a widget's picture have exactly this colour.
int pixelsOf(QWidget* widget, const QColor& colour) {
    const QImage image = widget->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour;
    return count;
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dbupgrade::test::loadInstallation(admin);
        files = {dir / "orvenaII.exe", dir / "orvenaII._"};
    }
    void TearDown() override { dbupgrade::test::dropInstallation(admin); }

    static void pressEscape(QWidget& w) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&w, &press);
    }
    Value version() { return admin.scalar("SELECT ver FROM test.ver"); }

    // A window that stays open after a refusal or a failure holds no upgrade
    // lock: another session finds it free, and a second program started now
    // gets as far as the sessions, where it finds the window's own.
    void expectLockGivenBack() {
        EXPECT_EQ(admin.scalar("SELECT IS_USED_LOCK('baza-tools.dbupgrade')"), std::nullopt)
            << "the window kept the upgrade lock";
        const dbupgrade::test::Outcome second =
            dbupgrade::test::runProgram({dbupgrade::test::dbupgradeBinary(), "--run"},
                                        {{"DISPLAY", std::nullopt},
                                         {"QT_QPA_PLATFORM", std::nullopt},
                                         {"WINEPREFIX", (dir / "wine").string()}});
        EXPECT_EQ(second.exitCode, 1) << second.err;
        EXPECT_EQ(second.err.rfind("The application is still open", 0), 0u) << second.err;
        EXPECT_NE(second.err.find("user 'root' from 'localhost', database baza"), std::string::npos)
            << second.err;
    }

    AdminDb admin;
    dbupgrade::test::TempFolder dir{"dbupgrade-window"};
    dbupgrade::ProgramFiles files;
};

TEST_F(WindowTest, ControlsTextsAndPlaces) {
    UpgradeWindow w(files);
    w.show();
    EXPECT_EQ(w.objectName(), "Form1");
    EXPECT_EQ(w.windowTitle(), "-");
    EXPECT_EQ(w.size(), QSize(796, 499));
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(w.font().family(), "MS Sans Serif");
    EXPECT_EQ(w.font().pixelSize(), 11);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        EXPECT_LE((w.frameGeometry().center() - screen->geometry().center()).manhattanLength(), 2);
    }

    struct Control {
        const char* name;
        const char* parent;
        QRect geometry; // an empty size: only the position is fixed
        bool visible;
    };
    const std::vector<Control> controls = {
        {"LMDSimplePanel1", "Form1", QRect(0, 0, 796, 57), true},
        {"Label2", "LMDSimplePanel1", QRect(176, 16, 0, 0), true},
        {"pb1", "Form1", QRect(16, 80, 777, 25), true},
        {"Label1", "Form1", QRect(640, 64, 0, 0), false},
        {"LMDSimplePanel2", "Form1", QRect(0, 452, 796, 47), true},
        {"LMDSpeedButton1", "LMDSimplePanel2", QRect(328, 8, 121, 25), true},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        auto* widget = w.findChild<QWidget*>(c.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->parentWidget()->objectName(), c.parent);
        EXPECT_EQ(widget->pos(), c.geometry.topLeft());
        if (!c.geometry.size().isEmpty()) {
            EXPECT_EQ(widget->size(), c.geometry.size());
        }
        EXPECT_EQ(widget->isVisible(), c.visible);
        EXPECT_TRUE(widget->isEnabled());
    }

    auto* label2 = w.findChild<QLabel*>("Label2");
    ASSERT_NE(label2, nullptr);
    EXPECT_EQ(label2->text(), "Ќе се инсталира надградбата 19.11.04... кликни на продолжи");
    EXPECT_EQ(label2->font().family(), "Tahoma");
    EXPECT_EQ(label2->font().pixelSize(), 15);
    EXPECT_EQ(label2->palette().color(QPalette::WindowText), QColor(0, 128, 128));
    EXPECT_GT(pixelsOf(label2, QColor(0, 128, 128)), 50) << "the message is drawn in teal";
    auto* label1 = w.findChild<QLabel*>("Label1");
    ASSERT_NE(label1, nullptr);
    EXPECT_EQ(label1->text(), "19.11.04");
    auto* pb1 = w.findChild<QProgressBar*>("pb1");
    ASSERT_NE(pb1, nullptr);
    EXPECT_TRUE(pb1->isTextVisible());
    EXPECT_EQ(pb1->text(), "") << "empty before the click";
    EXPECT_EQ(pb1->value(), pb1->minimum());
    // Lowered: money green along the top and left edges only.
    {
        const QImage bar = pb1->grab().toImage();
        const QColor moneyGreen(0xC0, 0xDC, 0xC0);
        EXPECT_EQ(bar.pixelColor(bar.width() / 2, 0), moneyGreen);
        EXPECT_EQ(bar.pixelColor(0, bar.height() / 2), moneyGreen);
        EXPECT_NE(bar.pixelColor(bar.width() / 2, bar.height() - 1), moneyGreen);
        EXPECT_NE(bar.pixelColor(bar.width() - 1, bar.height() / 2), moneyGreen);
    }
    auto* button = w.findChild<QPushButton*>("LMDSpeedButton1");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "продолжи");
    EXPECT_TRUE(button->isFlat());
    for (const char* panel : {"LMDSimplePanel1", "LMDSimplePanel2"})
        EXPECT_NE(w.findChild<QFrame*>(panel)->frameShape(), QFrame::NoFrame) << panel;
}

// Pixels of two pictures of one size whose colours differ noticeably.
int differingPixels(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            count += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
                         std::abs(p.blue() - q.blue()) >
                     48;
        }
    return count;
}

// The window's picture shows the Cyrillic message: the message's place in a
// screenshot matches the same text drawn by the label's style, font and colour,
// and does not match a text of the same length in Latin letters.
TEST_F(WindowTest, ScreenshotShowsTheCyrillicMessage) {
    UpgradeWindow w(files);
    w.show();
    const QImage shot = w.grab().toImage();
    ASSERT_EQ(shot.size(), QSize(796, 499));
    auto* label = w.findChild<QLabel*>("Label2");
    ASSERT_NE(label, nullptr);
    const QImage shown = shot.copy(QRect(label->mapTo(&w, QPoint(0, 0)), label->size()));
    const QColor background = shown.pixelColor(0, 0);

    auto render = [&](const QString& text) {
        QImage image(shown.size(), shown.format());
        image.fill(background);
        QPainter painter(&image);
        painter.setFont(label->font());
        label->style()->drawItemText(
            &painter, label->contentsRect(),
            QStyle::visualAlignment(label->layoutDirection(), label->alignment()), label->palette(),
            true, text, QPalette::WindowText);
        return image;
    };
    const QImage expected = render(label->text());
    const QImage blank = render(QString());
    const int ink = differingPixels(expected, blank);
    EXPECT_GT(ink, 500) << "the message leaves ink";
    EXPECT_LT(differingPixels(shown, expected), ink / 50) << "the message as the window draws it";
    const QString latin(label->text().size(), QChar('x'));
    EXPECT_GT(differingPixels(shown, render(latin)), ink / 3) << "a different text is told apart";
    // Real Cyrillic glyphs, not one box for every letter the font lacks.
    const QString letters = QString::fromUtf8("ЌеинсталрдгбкпоџњЃ");
    std::vector<QImage> glyphs;
    for (QChar letter : letters)
        glyphs.push_back(render(QString(letter)));
    for (size_t i = 0; i < glyphs.size(); ++i)
        for (size_t j = i + 1; j < glyphs.size(); ++j)
            EXPECT_GT(differingPixels(glyphs[i], glyphs[j]), 0)
                << QString(letters[static_cast<int>(i)]).toStdString() << " and "
                << QString(letters[static_cast<int>(j)]).toStdString() << " look alike";
    // Drawn in full: the ink ends where the text's width says.
    int right = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixelColor(x, y) != background)
                right = std::max(right, x);
    EXPECT_NEAR(right, QFontMetrics(label->font()).horizontalAdvance(label->text()), 3);
}

// Opened by mistake: showing the window replaces nothing, and Esc before the
// click leaves it with 0, the files and the databases as they were.
TEST_F(WindowTest, EscapeBeforeContinueLeavesEverythingAsItWas) {
    std::ofstream(files.main) << "MZ old program";
    std::ofstream(files.staged) << "MZ new program";
    const auto before = dbupgrade::test::dumpInstallation(admin);
    baza::test::CapturedReports reports;
    UpgradeWindow w(files);
    w.show();
    EXPECT_EQ(contents(files.main), "MZ old program");
    EXPECT_EQ(contents(files.staged), "MZ new program");
    EXPECT_TRUE(w.findChild<QPushButton*>("LMDSpeedButton1")->isEnabled());
    pressEscape(w);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.exitCode(), 0);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(contents(files.main), "MZ old program");
    EXPECT_EQ(contents(files.staged), "MZ new program");
    EXPECT_EQ(dbupgrade::test::differences(dbupgrade::test::dumpInstallation(admin), before),
              std::vector<std::string>{});
}

TEST_F(WindowTest, WithoutStagedProgramTheInstalledOneStays) {
    std::ofstream(files.main) << "installed program";
    baza::test::CapturedReports reports;
    UpgradeWindow w(files);
    w.show();
    w.findChild<QPushButton*>("LMDSpeedButton1")->click();
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(w.exitCode(), 0);
    EXPECT_EQ(version(), Value("19.11.04"));
    EXPECT_EQ(contents(files.main), "installed program");
}

TEST_F(WindowTest, ContinueReplacesTheProgramRunsTheUpgradeAndCloses) {
    std::ofstream(files.main) << "MZ old program";
    std::ofstream(files.staged) << "MZ new program";
    baza::test::CapturedReports reports;
    UpgradeWindow w(files);
    w.show();
    w.findChild<QPushButton*>("LMDSpeedButton1")->click();
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.exitCode(), 0);
    EXPECT_EQ(version(), Value("19.11.04"));
    EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza1.operacii"), Value("19"));
    EXPECT_EQ(contents(files.main), "MZ new program");
    EXPECT_FALSE(fs::exists(files.staged));
}

// A staged file that cannot take the main file's place is refused like the
// live-site refusals: the box names the file and why, nothing changes, and the
// button stays for another try once the file is right.
TEST_F(WindowTest, StagedProgramThatCannotReplaceTheMainOneIsRefused) {
    struct Case {
        const char* name;
        std::function<void()> setUp;
        std::string said; // a part of the message
    };
    const std::vector<Case> cases = {
        {"an empty staged file",
         [&] {
             std::ofstream(files.main) << "MZ old program";
             std::ofstream(files.staged);
         },
         "The staged main program file '" + files.staged.string() + "' is empty"},
        {"a staged file that is no program",
         [&] {
             std::ofstream(files.main) << "MZ old program";
             std::ofstream(files.staged) << "<html>404</html>";
         },
         "' does not start as a Windows program (\"MZ\")"},
        {"a main file that cannot be replaced",
         [&] {
             fs::create_directories(files.main / "inside");
             std::ofstream(files.staged) << "MZ new program";
         },
         "The main program file '" + files.main.string() + "' cannot be replaced by '" +
             files.staged.string() + "': it is a folder."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dbupgrade::test::loadInstallation(admin);
        fs::remove_all(files.main);
        fs::remove_all(files.staged);
        c.setUp();
        const auto mainBefore = contents(files.main);
        const auto stagedBefore = contents(files.staged);
        const auto before = dbupgrade::test::dumpInstallation(admin);
        baza::test::CapturedReports reports;
        UpgradeWindow w(files);
        w.show();
        auto* button = w.findChild<QPushButton*>("LMDSpeedButton1");
        button->click();
        const std::string said = reports.only();
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_NE(said.find("Nothing was changed."), std::string::npos) << said;
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(button->isEnabled());
        EXPECT_EQ(contents(files.main), mainBefore);
        EXPECT_EQ(contents(files.staged), stagedBefore);
        EXPECT_TRUE(fs::exists(files.main));
        EXPECT_EQ(dbupgrade::test::differences(dbupgrade::test::dumpInstallation(admin), before),
                  std::vector<std::string>{});

        // With a whole staged program in a replaceable place, the same window upgrades.
        fs::remove_all(files.main);
        std::ofstream(files.main) << "MZ old program";
        std::ofstream(files.staged) << "MZ new program";
        reports.clear();
        button->click();
        EXPECT_TRUE(reports.empty()) << reports.all().front().text;
        EXPECT_EQ(w.exitCode(), 0);
        EXPECT_EQ(contents(files.main), "MZ new program");
        EXPECT_EQ(version(), Value("19.11.04"));
    }
}

TEST_F(WindowTest, FailedStepShowsTheServerMessageAndKeepsTheWindow) {
    admin.exec("ALTER TABLE baza.fakturi DROP COLUMN izjava");
    UpgradeWindow w(files);
    w.show();
    std::vector<std::string> texts;
    bool closedWhileRunning = false;
    baza::setReporter([&](const std::string& title, const std::string& text) {
        EXPECT_EQ(title, baza::programTitle());
        texts.push_back(text);
        // The operator cannot end the window while the handler still runs.
        closedWhileRunning = w.close();
    });
    auto* button = w.findChild<QPushButton*>("LMDSpeedButton1");
    button->click();
    button->click();
    baza::setReporter({});

    // Where, then the server's text as it is: a closing quote sorts before ".",
    // so no "." is added.
    EXPECT_EQ(texts, std::vector<std::string>{
                         "baza, step 5 (alterfakturi): Unknown column 'izjava' in 'fakturi'"});
    EXPECT_FALSE(closedWhileRunning);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(w.findChild<QLabel*>("Label2")->isEnabled());
    EXPECT_EQ(pixelsOf(w.findChild<QLabel*>("Label2"), QColor(0, 128, 128)), 0) << "greyed";
    EXPECT_EQ(version(), Value("19.10.01"));
    EXPECT_TRUE(admin
                    .rows("SELECT 1 FROM information_schema.columns WHERE table_schema='baza1' "
                          "AND table_name='profakturi' AND column_name='izjava'")
                    .empty());

    expectLockGivenBack();

    // After the failure Esc lets the operator leave, and the program says it failed.
    pressEscape(w);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.exitCode(), 1);
}

// A failure in the second pass: the message ends with a letter and gets its ".".
TEST_F(WindowTest, WindowManagerCloseWorksAfterFailure) {
    admin.exec("DROP TABLE baza1.ima7l");
    baza::test::CapturedReports reports;
    UpgradeWindow w(files);
    w.show();
    w.findChild<QPushButton*>("LMDSpeedButton1")->click();
    EXPECT_EQ(reports.only(), "baza1, step 26 (MRNima71): Table 'baza1.ima7l' doesn't exist.");
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(version(), Value("19.10.01"));
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.exitCode(), 1);
}

// Started again on an upgraded installation: the window says so and closes with
// 0, and nothing is sent that could change anything.
TEST_F(WindowTest, UpToDateInstallationIsLeftAsItWas) {
    ASSERT_EQ(dbupgrade::test::runUpgrade(), std::nullopt);
    for (const char* db : {"baza", "baza1"})
        admin.exec(std::string("INSERT INTO `") + db +
                   "`.Norma (idnm, materijal, kolicina, em) VALUES (3, 'Конец', 1, 'M')");
    auto everything = [&] {
        dbupgrade::test::Dump all;
        for (const char* db : {"baza", "baza1", "test"})
            for (auto& [key, rows] : dbupgrade::test::dump(admin, db, {}))
                all[std::string(db) + ": " + key] = std::move(rows);
        return all;
    };
    const auto before = everything();
    std::vector<std::string> told;
    dbupgrade::setInformationSink([&](const std::string& text) { told.push_back(text); });
    baza::test::CapturedReports reports;
    {
        baza::test::GeneralLog log(admin);
        UpgradeWindow w(files);
        w.show();
        w.findChild<QPushButton*>("LMDSpeedButton1")->click();
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.exitCode(), 0);
        log.stop();
        EXPECT_EQ(log.changes(), std::vector<std::string>{});
        const auto sessions = log.sessions();
        EXPECT_TRUE(std::any_of(sessions.begin(), sessions.end(), [](const auto& s) {
            return s.connected && !s.statements.empty();
        })) << "the log holds nothing of the window's checks";
    }
    dbupgrade::setInformationSink({});
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(told,
              std::vector<std::string>{"baza: already at 19.11.04\nbaza1: already at 19.11.04\n"});
    EXPECT_EQ(dbupgrade::test::differences(everything(), before), std::vector<std::string>{});
}

// What is not ours reaches the operator through the error net in our words,
// never as a C++ library's type or text: memory running out while the window
// says the installation is up to date. The window stays, failed.
TEST_F(WindowTest, MemoryRunningOutIsSaidInOurWords) {
    ASSERT_EQ(dbupgrade::test::runUpgrade(), std::nullopt);
    dbupgrade::setInformationSink([](const std::string&) { throw std::bad_alloc(); });
    baza::test::CapturedReports reports;
    {
        UpgradeWindow w(files);
        w.show();
        w.findChild<QPushButton*>("LMDSpeedButton1")->click();
        EXPECT_EQ(reports.only(), "Not enough memory: the program cannot go on.");
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.exitCode(), 1);
        EXPECT_EQ(w.outcome(), "failed");
    }
    dbupgrade::setInformationSink({});
}

// Refusals before the first statement: the window says why, changes nothing
// and keeps its button, so that the operator can try again once the reason is
// gone, or leave with Esc.
TEST_F(WindowTest, RefusedUpgradeKeepsTheButtonForAnotherTry) {
    struct Case {
        const char* name;
        std::vector<std::string> statements; // of another session
        std::string said;                    // the start of the message
        std::string names;                   // a part of it
    };
    const std::vector<Case> cases = {
        {"the application open",
         {"USE baza", "LOCK TABLES lica READ"},
         "The application is still open",
         "user 'root' from 'localhost', database baza, Sleep"},
        {"another upgrade running",
         {"SELECT GET_LOCK('baza-tools.dbupgrade', 0)"},
         "Another upgrade is running on this server (user 'root' from 'localhost', no database",
         "This one changed nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dbupgrade::test::loadInstallation(admin);
        const auto before = dbupgrade::test::dumpInstallation(admin);
        auto other = std::make_unique<AdminDb>();
        const std::string otherId = *other->scalar("SELECT CONNECTION_ID()");
        for (const std::string& statement : c.statements)
            other->exec(statement);
        admin.waitUntilIdle(std::stoull(otherId));
        std::ofstream(files.main) << "MZ old program";
        std::ofstream(files.staged) << "MZ new program";
        baza::test::CapturedReports reports;
        UpgradeWindow w(files);
        w.show();
        auto* button = w.findChild<QPushButton*>("LMDSpeedButton1");
        button->click();
        const std::string said = reports.only();
        EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
        EXPECT_EQ(contents(files.main), "MZ old program") << "nothing replaced on a refusal";
        EXPECT_EQ(contents(files.staged), "MZ new program");
        EXPECT_NE(said.find(c.names), std::string::npos) << said;
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(button->isEnabled());
        EXPECT_TRUE(w.findChild<QLabel*>("Label2")->isEnabled());
        EXPECT_EQ(dbupgrade::test::differences(dbupgrade::test::dumpInstallation(admin), before),
                  std::vector<std::string>{});

        // Once the other session has gone, a second program finds the
        // refused window open, and the same window upgrades.
        other.reset();
        // The server ends a closed session, and frees its lock, a moment later.
        const auto gone = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!admin.rows("SELECT 1 FROM information_schema.processlist WHERE id=" + otherId)
                    .empty() &&
               std::chrono::steady_clock::now() < gone)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        expectLockGivenBack();
        reports.clear();
        button->click();
        EXPECT_TRUE(reports.empty()) << reports.all().front().text;
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.exitCode(), 0);
        EXPECT_EQ(version(), Value("19.11.04"));
        EXPECT_EQ(contents(files.main), "MZ new program");
        EXPECT_FALSE(fs::exists(files.staged));
    }
}

TEST_F(WindowTest, EscapeLeavesARefusedWindowWithOne) {
    AdminDb other;
    other.exec("USE baza1");
    baza::test::CapturedReports reports;
    UpgradeWindow w(files);
    w.show();
    w.findChild<QPushButton*>("LMDSpeedButton1")->click();
    EXPECT_EQ(reports.only().rfind("The application is still open", 0), 0u);
    pressEscape(w);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.exitCode(), 1);
    EXPECT_EQ(version(), Value("19.10.01"));
}

// An account that cannot see `baza1` is refused before anything changes.
TEST_F(WindowTest, AccountThatCannotSeeEveryDatabaseIsRefused) {
    const std::string user = "upgrade_window_op", password = "Window-Op-4471";
    admin.exec("DROP USER IF EXISTS '" + user + "'@'localhost'");
    admin.exec("CREATE USER '" + user + "'@'localhost' IDENTIFIED BY '" + password + "'");
    admin.exec("GRANT ALL ON baza.* TO '" + user + "'@'localhost'");
    admin.exec("GRANT ALL ON test.* TO '" + user + "'@'localhost'");
    const std::string account = *baza::test::accountSettings(user, password).optionFile;
    const std::string scratch = *baza::test::scratchSettings().optionFile;
    const auto before = dbupgrade::test::dumpInstallation(admin);
    baza::test::CapturedReports reports;
    setenv("BAZA_TOOLS_CONFIG", account.c_str(), 1);
    auto w = std::make_unique<UpgradeWindow>(files);
    setenv("BAZA_TOOLS_CONFIG", scratch.c_str(), 1);
    w->show();
    auto* button = w->findChild<QPushButton*>("LMDSpeedButton1");
    button->click();
    const std::string said = reports.only();
    EXPECT_NE(said.find("SHOW DATABASES"), std::string::npos) << said;
    EXPECT_NE(said.find("'" + user + "'@'localhost'"), std::string::npos) << said;
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(dbupgrade::test::differences(dbupgrade::test::dumpInstallation(admin), before),
              std::vector<std::string>{});
    w.reset();
    admin.exec("DROP USER '" + user + "'@'localhost'");
    std::remove(account.c_str());
}

// A table locked by a session that came after the checks ends the upgrade
// after 30 s; the box says where and who, and a later window finishes it.
TEST_F(WindowTest, LockHeldAfterTheStartEndsTheUpgradeSayingWhereAndWho) {
    // A gate on no database holds `Norma` until the upgrade waits at its first
    // statement; then the workstation locks `sbroj` and the gate opens.
    AdminDb gate;
    gate.exec("LOCK TABLES baza.Norma WRITE");
    const std::string gateId = *gate.scalar("SELECT CONNECTION_ID()");
    std::unique_ptr<AdminDb> workstation;
    std::atomic<bool> upgradeWaited{false};
    std::thread opener([&] {
        AdminDb watcher;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!upgradeWaited && std::chrono::steady_clock::now() < end) {
            upgradeWaited = watcher
                                .scalar("SELECT COUNT(*) FROM information_schema.processlist "
                                        "WHERE state LIKE 'Waiting for table%' AND id<>" +
                                        gateId)
                                .value_or("0") != "0";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        workstation = std::make_unique<AdminDb>();
        workstation->exec("USE baza");
        workstation->exec("LOCK TABLES sbroj READ");
        gate.exec("UNLOCK TABLES");
    });
    baza::test::CapturedReports reports;
    // The window left open would count as a session on the databases.
    auto w = std::make_unique<UpgradeWindow>(files);
    w->show();
    auto* button = w->findChild<QPushButton*>("LMDSpeedButton1");
    const auto start = std::chrono::steady_clock::now();
    button->click();
    const auto took = std::chrono::steady_clock::now() - start;
    opener.join();
    EXPECT_TRUE(upgradeWaited);
    EXPECT_LT(took, std::chrono::seconds(30 + 15));
    const std::string said = reports.only();
    EXPECT_EQ(said.rfind("baza, step 16 (AlterSbroj): Lock wait timeout exceeded", 0), 0u) << said;
    EXPECT_NE(said.find("The table sbroj was held for 30 s"), std::string::npos) << said;
    EXPECT_NE(said.find("user 'root' from 'localhost', database baza, Sleep"), std::string::npos)
        << said;
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(version(), Value("19.10.01"));
    pressEscape(*w);
    EXPECT_EQ(w->exitCode(), 1);
    w.reset();

    workstation.reset();
    reports.clear();
    UpgradeWindow again(files);
    again.show();
    again.findChild<QPushButton*>("LMDSpeedButton1")->click();
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(again.exitCode(), 0);
    EXPECT_EQ(version(), Value("19.11.04"));
}

TEST_F(WindowTest, NoWindowWithoutConnection) {
    admin.dropDatabase("baza");
    try {
        UpgradeWindow w(files);
        FAIL() << "the window was created";
    } catch (const baza::DbError& e) {
        EXPECT_EQ(std::string(e.what()), "Unknown database 'baza'");
    }
}

// Counts the input events that reach a widget.
class InputCounter : public QObject {
  public:
    int count = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress)
            ++count;
        return false;
    }
};

} // namespace

// Another session holds `sbroj`, so the upgrade's ALTER of it waits. Meanwhile
// the window goes on handling its events: a timer of the test keeps firing, the
// window repaints, input does not reach it, and a close request from the window
// system is refused with a word. Once the table is let go, the upgrade ends as
// it would have, and the window closes by itself.
TEST_F(WindowTest, WindowAnswersWhileAStatementWaitsForAnotherSession) {
    baza::test::CapturedReports reports;
    AdminDb holder;
    holder.exec("LOCK TABLES baza.sbroj WRITE");
    const auto holderId = std::stoull(*holder.scalar("SELECT CONNECTION_ID()"));

    UpgradeWindow w(files);
    w.show();
    auto* button = w.findChild<QPushButton*>("LMDSpeedButton1");
    InputCounter input;
    w.installEventFilter(&input);
    button->installEventFilter(&input);

    int ticksWhileHeld = 0;
    bool closeAccepted = true;
    bool visibleAfterClose = false;
    QString notice;
    QImage duringTheWait;
    QString barText;
    int barValue = -1;
    int barChunk = -1;
    bool released = false;
    auto* pb1 = w.findChild<QProgressBar*>("pb1");
    const QColor chunk(0x3C, 0x9A, 0x3C);
    const int chunkBefore = pixelsOf(pb1, chunk);
    QTimer probe;
    probe.setInterval(20);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (released || !admin.someoneWaitsForATable(holderId))
            return;
        ++ticksWhileHeld;
        if (ticksWhileHeld == 1) {
            QTest::keyClick(&w, Qt::Key_Escape);
            QTest::mouseClick(button, Qt::LeftButton);
            closeAccepted = w.windowHandle()->close();
            visibleAfterClose = w.isVisible();
            if (auto* label = w.findChild<QLabel*>("closeRefused"))
                notice = label->isVisible() ? label->text() : QString();
        }
        if (ticksWhileHeld == 10) {
            duringTheWait = w.grab().toImage();
            duringTheWait.save(QDir::temp().filePath("dbupgrade-mid-run.png"));
            barText = pb1->text();
            barValue = pb1->value();
            barChunk = pixelsOf(pb1, chunk);
            holder.exec("UNLOCK TABLES");
            released = true;
        }
    });
    probe.start();
    button->click();
    probe.stop();

    EXPECT_TRUE(released) << "the statement never waited, or the window never answered";
    EXPECT_EQ(ticksWhileHeld, 10);
    EXPECT_FALSE(closeAccepted);
    EXPECT_TRUE(visibleAfterClose);
    EXPECT_EQ(notice, baza::closeRefusedText());
    EXPECT_EQ(input.count, 0) << "input during the wait reached the window";
    EXPECT_FALSE(duringTheWait.isNull());
    // The bar counts the statements of the run: at the ALTER of sbroj, step 16
    // of the baza pass, some are done and most are still to come.
    EXPECT_EQ(barText, "baza · 16 / 27 · AlterSbroj");
    EXPECT_GT(barValue, 10);
    EXPECT_LT(barValue, pb1->maximum() / 2);
    EXPECT_EQ(chunkBefore, 0);
    EXPECT_GT(barChunk, 100) << "the moved bar is drawn";
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(w.isVisible()) << "the upgrade ends and closes the window";
    EXPECT_EQ(w.exitCode(), 0);
    EXPECT_EQ(version(), Value("19.11.04"));
}
