// The loader window, offscreen: its parts, the driver started by the first
// activation only, an error that ends the program with exit code 1, start-up failures.
#include "tariff_test_util.h"

#include <captured_reports.h>
#include <db_error.h>
#include <error_report.h>
#include <form1.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

using namespace tariffload;
using namespace tariffload::test;

namespace {

// Pumps the Qt event loop until `done()` holds or `ms` has passed. It returns the same way in both
// cases, so a caller must check the state it waited for afterwards, as the tests below do.
void waitUntil(const std::function<bool()>& done, int ms = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

// Builds a database that already has the three columns y2019, cs2018 and em2018 on top of the
// pre-release tables. ClickFromCode relies on this: with baza in that state, the run ends on
// baza1.
void prepareLoaded(baza::test::AdminDb& admin, const std::string& db) {
    admin.loadPreRelease(db);
    admin.exec("ALTER TABLE `" + db +
               "`.tarifi ADD COLUMN y2019 int(1) NOT NULL, "
               "ADD COLUMN cs2018 decimal(5,2) NOT NULL, ADD COLUMN em2018 char(3) NOT NULL");
}

// Delivers the activation straight to the window. `sendEvent` is synchronous, so the handler has
// finished when this returns and the caller can check the counter without pumping events.
void activate(TForm1& w) {
    QEvent event(QEvent::WindowActivate);
    QApplication::sendEvent(&w, &event);
}

TEST(Form1, HasTheLoaderParts) {
    baza::test::AdminDb admin;
    prepareLoaded(admin, "baza");
    // The window is built but not shown here, so what follows checks the state left by the
    // constructor alone, including the open connection.
    TForm1 w(baza::test::scratchSettings(), smallData());
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("ЦАРИНСКА ТАРИФА 2019"));
    EXPECT_EQ(w.size(), QSize(563, 375));
    EXPECT_DOUBLE_EQ(w.windowOpacity(), 1.0);
    EXPECT_EQ(w.MyConnection1().database(), "baza");
    EXPECT_TRUE(w.MyConnection1().isConnected());

    auto* label = w.findChild<QLabel*>("Label1");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Label1");
    EXPECT_EQ(label->pos(), QPoint(456, 8));

    auto* bar = w.findChild<QProgressBar*>("bar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->geometry(), QRect(24, 48, 513, 17));
    EXPECT_EQ(std::make_pair(bar->minimum(), bar->maximum()), std::make_pair(0, 6979));
    EXPECT_EQ(bar->value(), 0);

    struct ButtonCase {
        const char* name;
        QRect geometry;
        QString caption;
    };
    for (const ButtonCase& c :
         {ButtonCase{"Button1", QRect(432, 288, 75, 25), "Button1"},
          ButtonCase{"Button2", QRect(224, 8, 97, 25), QString::fromUtf8("ТАРИФА 2019")}}) {
        auto* b = w.findChild<QPushButton*>(c.name);
        ASSERT_NE(b, nullptr) << c.name;
        EXPECT_EQ(b->geometry(), c.geometry) << c.name;
        EXPECT_EQ(b->text(), c.caption) << c.name;
        // `isHidden()` is asked rather than `!isVisible()`, because every child of an unshown
        // window is invisible. It is true here only if the button itself was hidden.
        EXPECT_TRUE(b->isHidden()) << c.name;
    }
    auto* b2 = w.findChild<QPushButton*>("Button2");
    // `family()` gives the family that was requested, not the one the system substitutes, so this
    // holds on a machine without Tahoma.
    EXPECT_EQ(b2->font().family(), "Tahoma");
    EXPECT_TRUE(b2->font().bold());
    EXPECT_EQ(b2->palette().color(QPalette::ButtonText), QColor(0, 0, 128));

    // Button-face background, "MS Sans Serif" 8 points, centred on the desktop.
    EXPECT_EQ(w.backgroundRole(), QPalette::Button);
    EXPECT_TRUE(w.autoFillBackground());
    EXPECT_EQ(w.font().family(), "MS Sans Serif");
    EXPECT_EQ(w.font().pointSize(), 8);
    EXPECT_EQ(label->font().family(), "MS Sans Serif");
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    EXPECT_EQ(w.geometry().center(), QGuiApplication::primaryScreen()->geometry().center());

    // `grab()` renders a widget without its being on screen, so it works for the unshown window
    // and for the hidden button below.
    ASSERT_TRUE(w.grab().save("/tmp/tariffload_form.png"));
    ASSERT_TRUE(b2->grab().save("/tmp/tariffload_button2.png"));
}

TEST(Form1, FirstActivationRunsTheDriverOnceAndCloses) {
    baza::test::AdminDb admin;
    admin.loadPreRelease("baza");
    // With baza1 gone the run has just baza to load and Label1 ends at "1"; ClickFromCode sets up
    // both databases and expects "2".
    admin.dropDatabase("baza1");
    baza::test::CapturedReports reports;
    TForm1 w(baza::test::scratchSettings(), smallData());
    w.show();
    w.activateWindow();
    // Both conditions are needed: the counter shows that the driver was started, the closed window
    // that the run came to its end.
    waitUntil([&] { return w.driverRuns() > 0 && !w.isVisible(); });
    EXPECT_EQ(w.driverRuns(), 1);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(reports.empty()) << (reports.empty() ? "" : reports.all()[0].text);
    EXPECT_EQ(w.findChild<QLabel*>("Label1")->text(), "1");
    // The bar shows how far the run got: 20 after this complete run, 10 where
    // ErrorEndsTheProgramWithExitCode1 breaks off.
    EXPECT_EQ(w.findChild<QProgressBar*>("bar")->value(), 20);
    expectMerged(admin, "baza", smallData());
    // A second activation, sent to the closed window, must leave the counter at 1.
    activate(w);
    EXPECT_EQ(w.driverRuns(), 1);
}

// Nobody attends the window: after the error box the window closes and the
// program's exit code is 1; the driver is not started again.
TEST(Form1, ErrorEndsTheProgramWithExitCode1) {
    baza::test::AdminDb admin;
    admin.loadPreRelease("baza");
    // Just one of the columns that `prepareLoaded` adds is put in the way, so the run still starts
    // on baza and then fails when it adds em2018 itself.
    admin.exec("ALTER TABLE baza.tarifi ADD COLUMN em2018 char(3) NOT NULL");
    admin.dropDatabase("baza1");
    baza::test::CapturedReports reports;
    TForm1 w(baza::test::scratchSettings(), smallData());
    EXPECT_EQ(w.exitCode(), 0);
    w.show();
    // Capturing has to start before the activation, since the driver writes its error line while
    // events are processed.
    testing::internal::CaptureStderr();
    w.activateWindow();
    waitUntil([&] { return w.driverRuns() > 0 && !w.isVisible(); });
    // Taken before the first ASSERT, which could leave the test with the capture still switched
    // on.
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(w.driverRuns(), 1);
    // An ASSERT, because the lines below index the first report. It also proves that the error is
    // reported once, not repeated.
    ASSERT_EQ(reports.all().size(), 1u);
    EXPECT_EQ(reports.all()[0].title, baza::programTitle());
    EXPECT_EQ(reports.all()[0].text, "Duplicate column name 'em2018'"); // "'" sorts before "."
    EXPECT_EQ(err, baza::moduleFileName() + ": Duplicate column name 'em2018'\n");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.exitCode(), 1);
    EXPECT_EQ(w.findChild<QLabel*>("Label1")->text(), "1");
    EXPECT_EQ(w.findChild<QProgressBar*>("bar")->value(), 10);
    activate(w);
    EXPECT_EQ(w.driverRuns(), 1);
}

// The driver's clicks from code run the click handler of a hidden button, and
// of a disabled one too.
class ClickFromCode : public ::testing::TestWithParam<const char*> {};

// Starts with baza already loaded and baza1 at pre-release, so a full run has to reach baza1. Each
// button is disabled in its own run of the test.
TEST_P(ClickFromCode, RunsTheHandlerOfADisabledButton) {
    baza::test::AdminDb admin;
    prepareLoaded(admin, "baza");
    admin.loadPreRelease("baza1");
    baza::test::CapturedReports reports;
    TForm1 w(baza::test::scratchSettings(), smallData());
    auto* button = w.findChild<QPushButton*>(GetParam());
    ASSERT_NE(button, nullptr);
    // `QAbstractButton::click()` does nothing on a disabled button, so a driver that relied on it
    // would skip this step and the merge checked below would be missing.
    button->setEnabled(false);
    w.show();
    // Called directly instead of through an event, so the run is over when it returns and no
    // `waitUntil` is needed.
    w.FormActivate();
    EXPECT_EQ(w.driverRuns(), 1);
    EXPECT_TRUE(reports.empty()) << (reports.empty() ? "" : reports.all()[0].text);
    EXPECT_EQ(w.findChild<QLabel*>("Label1")->text(), "2");
    expectMerged(admin, "baza1", smallData());
    EXPECT_EQ(w.MyConnection1().database(), "baza1");
    EXPECT_FALSE(w.isVisible());
}

// The generator names the runs after the buttons, so a failure reads .../Button1 or .../Button2
// instead of an index.
INSTANTIATE_TEST_SUITE_P(Buttons, ClickFromCode, ::testing::Values("Button1", "Button2"),
                         [](const auto& info) { return std::string(info.param); });

// The constructor connects, so a refused password surfaces as a DbError thrown out of it and no
// window exists. The test then passes the exception to `reportStartupError` itself and checks the
// box.
TEST(Form1, ConnectionFailureAtCreationIsAnApplicationError) {
    const std::string cnf = wrongPasswordOptionFile();
    baza::ConnectionSettings bad;
    bad.optionFile = cnf;
    baza::test::CapturedReports reports;
    try {
        TForm1 w(bad, smallData());
        FAIL() << "window built";
    } catch (const baza::DbError& e) {
        EXPECT_NE(std::string(e.what()).find("Access denied"), std::string::npos) << e.what();
        baza::reportStartupError(e);
    }
    ASSERT_EQ(reports.all().size(), 1u);
    EXPECT_EQ(reports.all()[0].title, "Application Error");
    // `rfind` with position 0 can match only at the start, so a result of 0 means "begins with".
    // What follows " at " is left uncompared.
    EXPECT_EQ(reports.all()[0].text.rfind(
                  "Exception DbError in module " + baza::moduleFileName() + " at ", 0),
              0u)
        << reports.all()[0].text;
}

} // namespace
