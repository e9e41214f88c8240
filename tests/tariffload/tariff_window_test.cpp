// The loader window, offscreen: its parts, the driver started by the first
// activation only, an error that ends the program with exit code 1, start-up failures.
#include "tariff_test_util.h"

#include <baza_data/db_error.h>
#include <baza_ui/error_report.h>
#include <baza_ui/window_waiter.h>
#include <captured_reports.h>
#include <tariff_window.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <functional>
#include <ios>
#include <new>
#include <stdexcept>

using namespace tariffload;
using namespace tariffload::test;

namespace {

void waitUntil(const std::function<bool()>& done, int ms = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

void prepareLoaded(baza::test::AdminDb& admin, const std::string& db) {
    admin.loadPreRelease(db);
    admin.exec("ALTER TABLE `" + db +
               "`.tarifi ADD COLUMN y2019 int(1) NOT NULL, "
               "ADD COLUMN cs2018 decimal(5,2) NOT NULL, ADD COLUMN em2018 char(3) NOT NULL");
}

// Sessions on `db` other than the test's own.
int sessionsOn(baza::test::AdminDb& admin, const std::string& db) {
    return std::stoi(
        *admin.scalar("SELECT COUNT(*) FROM information_schema.processlist WHERE db='" + db +
                      "' AND id<>CONNECTION_ID()"));
}

QString markerText(const TariffWindow& w) {
    return w.findChild<QLabel*>("Label1")->text();
}

void activate(TariffWindow& w) {
    QEvent event(QEvent::WindowActivate);
    QApplication::sendEvent(&w, &event);
}

TEST(Window, HasTheLoaderParts) {
    baza::test::AdminDb admin;
    prepareLoaded(admin, "baza");
    const int sessionsBefore = sessionsOn(admin, "baza");
    TariffWindow w(baza::test::scratchSettings(), smallData());
    EXPECT_EQ(sessionsOn(admin, "baza"), sessionsBefore + 1) << "MyConnection1 is not on baza";
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("ЦАРИНСКА ТАРИФА 2019"));
    EXPECT_EQ(w.size(), QSize(563, 375));
    EXPECT_DOUBLE_EQ(w.windowOpacity(), 1.0);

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
        EXPECT_TRUE(b->isHidden()) << c.name;
    }
    auto* b2 = w.findChild<QPushButton*>("Button2");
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

    // Drawn: the bar shows its frame; the hidden buttons leave the background.
    const QImage picture = w.grab().toImage();
    const QRgb background = picture.pixel(2, 2);
    auto differs = [&](const QRect& r) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (picture.pixel(x, y) != background)
                    return true;
        return false;
    };
    EXPECT_TRUE(differs(bar->geometry()));
    for (const char* name : {"Button1", "Button2"})
        EXPECT_FALSE(differs(w.findChild<QPushButton*>(name)->geometry())) << name;
}

TEST(Window, FirstActivationRunsTheDriverOnceAndCloses) {
    baza::test::AdminDb admin;
    admin.loadPreRelease("baza");
    admin.dropDatabase("baza1");
    baza::test::CapturedReports reports;
    TariffWindow w(baza::test::scratchSettings(), smallData());
    w.show();
    w.activateWindow();
    waitUntil([&] { return !w.isVisible(); });
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(reports.empty()) << (reports.empty() ? "" : reports.all()[0].text);
    EXPECT_EQ(markerText(w), "1");
    EXPECT_EQ(w.findChild<QProgressBar*>("bar")->value(), 20);
    EXPECT_EQ(w.exitCode(), 0);
    expectMerged(admin, "baza", smallData());
    // A driver started again would set the marker anew.
    w.findChild<QLabel*>("Label1")->setText("Label1");
    activate(w);
    EXPECT_EQ(markerText(w), "Label1");
}

// Nobody attends the window: after the error box the window closes and the
// program's exit code is 1; the driver is not started again.
TEST(Window, ErrorEndsTheProgramWithExitCode1) {
    baza::test::AdminDb admin;
    admin.loadPreRelease("baza");
    admin.exec("ALTER TABLE baza.tarifi ADD COLUMN em2018 char(3) NOT NULL");
    admin.dropDatabase("baza1");
    baza::test::CapturedReports reports;
    TariffWindow w(baza::test::scratchSettings(), smallData());
    EXPECT_EQ(w.exitCode(), 0);
    w.show();
    testing::internal::CaptureStderr();
    w.activateWindow();
    waitUntil([&] { return !w.isVisible(); });
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(reports.all().size(), 1u);
    EXPECT_EQ(reports.all()[0].title, baza::programTitle());
    EXPECT_EQ(reports.all()[0].text, "Duplicate column name 'em2018'"); // "'" sorts before "."
    EXPECT_EQ(err, baza::moduleFileName() + ": Duplicate column name 'em2018'\n");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.exitCode(), 1);
    EXPECT_EQ(markerText(w), "1");
    EXPECT_EQ(w.findChild<QProgressBar*>("bar")->value(), 10);
    w.findChild<QLabel*>("Label1")->setText("Label1");
    activate(w);
    EXPECT_EQ(markerText(w), "Label1");
    EXPECT_EQ(reports.all().size(), 1u);
}

// Nothing leaves a handler that Qt calls, not even a failure to show the
// error: the error still reaches standard error and ends the program.
TEST(Window, AnErrorThatCannotBeShownStillEndsTheProgram) {
    baza::test::AdminDb admin;
    admin.loadPreRelease("baza");
    admin.exec("ALTER TABLE baza.tarifi ADD COLUMN em2018 char(3) NOT NULL");
    admin.dropDatabase("baza1");
    TariffWindow w(baza::test::scratchSettings(), smallData());
    int shown = 0;
    baza::setReporter([&](const std::string&, const std::string&) {
        ++shown;
        throw std::bad_alloc();
    });
    w.show();
    testing::internal::CaptureStderr();
    activate(w);
    // An activation before the window's first paint starts the driver after it.
    waitUntil([&] { return !w.isVisible(); });
    const std::string err = testing::internal::GetCapturedStderr();
    baza::setReporter({});
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(err, baza::moduleFileName() +
                       ": Duplicate column name 'em2018'\n"
                       "tariffload: the load stopped on an error that could not be shown\n");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.exitCode(), 1);
}

// What is not ours reaches the operator through the error net in our words,
// never as a C++ library's type or text: memory running out during the load,
// in the box and on standard error, and the program ends with exit code 1.
class WindowRunningOutOfMemory : public TariffWindow {
  public:
    using TariffWindow::TariffWindow;

  private:
    void disableDriver() override { throw std::bad_alloc(); }
};

TEST(Window, MemoryRunningOutIsSaidInOurWords) {
    baza::test::AdminDb admin;
    admin.loadPreRelease("baza");
    admin.dropDatabase("baza1");
    baza::test::CapturedReports reports;
    WindowRunningOutOfMemory w(baza::test::scratchSettings(), smallData());
    w.show();
    testing::internal::CaptureStderr();
    w.activateWindow();
    waitUntil([&] { return !w.isVisible(); });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(reports.only(), "Not enough memory: the program cannot go on.");
    EXPECT_EQ(err, baza::moduleFileName() + ": Not enough memory: the program cannot go on.\n");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.exitCode(), 1);
}

// A click from code runs the click handler of a hidden button, and of a
// disabled one too: the activation's click on Button2, and one on Button1,
// which starts the same load.
struct ClickCase {
    const char* button;
    bool byActivation; // clicked by the first activation, or by the test
};

class ClickFromCode : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ClickFromCode, RunsTheHandlerOfADisabledButton) {
    baza::test::AdminDb admin;
    prepareLoaded(admin, "baza");
    admin.loadPreRelease("baza1");
    baza::test::CapturedReports reports;
    const int onBaza1Before = sessionsOn(admin, "baza1");
    TariffWindow w(baza::test::scratchSettings(), smallData());
    auto* button = w.findChild<QPushButton*>(GetParam().button);
    ASSERT_NE(button, nullptr);
    button->setEnabled(false);
    w.show();
    if (GetParam().byActivation)
        activate(w);
    else
        Q_EMIT button->clicked(false);
    // An activation before the window's first paint starts the driver after it.
    waitUntil([&] { return !w.isVisible(); });
    EXPECT_TRUE(reports.empty()) << (reports.empty() ? "" : reports.all()[0].text);
    EXPECT_EQ(markerText(w), "2");
    expectMerged(admin, "baza1", smallData());
    EXPECT_EQ(sessionsOn(admin, "baza1"), onBaza1Before + 1) << "MyConnection1 is not on baza1";
    EXPECT_FALSE(w.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Buttons, ClickFromCode,
                         ::testing::Values(ClickCase{"Button1", false}, ClickCase{"Button2", true}),
                         [](const auto& info) { return std::string(info.param.button); });

TEST(Window, ConnectionFailureAtCreationIsAnApplicationError) {
    const std::string cnf = wrongPasswordOptionFile();
    baza::ConnectionSettings bad;
    bad.optionFile = cnf;
    baza::test::CapturedReports reports;
    try {
        TariffWindow w(bad, smallData());
        FAIL() << "window built";
    } catch (const baza::DbError& e) {
        EXPECT_NE(std::string(e.what()).find("Access denied"), std::string::npos) << e.what();
        baza::reportStartupError(e);
    }
    ASSERT_EQ(reports.all().size(), 1u);
    EXPECT_EQ(reports.all()[0].title, "Application Error");
    EXPECT_EQ(reports.all()[0].text.rfind(
                  "Exception DbError in module " + baza::moduleFileName() + " at ", 0),
              0u)
        << reports.all()[0].text;
}

} // namespace

namespace {

// Counts the paint events of a widget.
class PaintCounter : public QObject {
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Waits as the window's waiter does and looks at the window at each wait.
class WatchingWaiter : public baza::IoWaiter {
  public:
    explicit WatchingWaiter(std::function<void()> look) : look_(std::move(look)) {
        baza::setIoWaiter(this);
    }
    ~WatchingWaiter() override { baza::setIoWaiter(&baza::WindowWaiter::install()); }
    int wait(std::intptr_t socket, int events, unsigned timeoutMs) override {
        look_();
        return baza::WindowWaiter::install().wait(socket, events, timeoutMs);
    }

  private:
    std::function<void()> look_;
};

} // namespace

// The window is drawn before the load sends its first statement, and while
// the load runs it goes on answering: a timer of the test fires while another
// session's lock on tarifi holds the load, and a picture taken during the
// merge shows the bar at its place of the baza run.
TEST(Window, IsDrawnBeforeTheLoadAndAnswersWhileItRuns) {
    baza::test::AdminDb admin;
    admin.loadPreRelease("baza");
    admin.dropDatabase("baza1");
    baza::test::CapturedReports reports;
    TariffWindow w(baza::test::scratchSettings(), shippedData());
    auto* bar = w.findChild<QProgressBar*>("bar");
    PaintCounter painted;
    w.installEventFilter(&painted);
    int paintsAtFirstWait = -1;
    QImage duringTheMerge;
    int barInPicture = -1;
    QString markerInPicture;
    WatchingWaiter watching([&] {
        if (paintsAtFirstWait < 0)
            paintsAtFirstWait = painted.paints;
        if (duringTheMerge.isNull() && bar->value() == 20) {
            duringTheMerge = w.grab().toImage();
            barInPicture = bar->value();
            markerInPicture = markerText(w);
        }
    });
    // Another session holds tarifi; the timer counts its ticks while the load
    // waits for it, then lets the load go on.
    baza::test::AdminDb holder;
    holder.exec("LOCK TABLES baza.tarifi WRITE");
    const auto holderId = std::stoull(*holder.scalar("SELECT CONNECTION_ID()"));
    int ticksWhileHeld = 0;
    bool released = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (released || !admin.someoneWaitsForATable(holderId))
            return;
        if (++ticksWhileHeld == 10) {
            holder.exec("UNLOCK TABLES");
            released = true;
        }
    });
    timer.start(20);
    w.show();
    w.activateWindow();
    waitUntil([&] { return !w.isVisible(); }, 120000);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(reports.empty()) << (reports.empty() ? "" : reports.all()[0].text);
    EXPECT_GT(paintsAtFirstWait, 0)
        << "the load began on a window never drawn; paints " << painted.paints;
    EXPECT_TRUE(released) << "the load never waited for tarifi, or the window never answered";
    EXPECT_EQ(ticksWhileHeld, 10);
    ASSERT_FALSE(duringTheMerge.isNull());
    duringTheMerge.save(QDir::temp().filePath("tariffload-mid-run.png"));
    EXPECT_EQ(barInPicture, 20);
    // The marker set by the load is drawn: dark pixels where Label1 stands.
    const QRect marker = w.findChild<QLabel*>("Label1")->geometry();
    int dark = 0;
    for (int y = marker.top(); y <= marker.bottom(); ++y)
        for (int x = marker.left(); x <= marker.right(); ++x)
            dark += duringTheMerge.pixelColor(x, y).lightness() < 100;
    EXPECT_GT(dark, 3) << "the marker is not drawn";
    EXPECT_EQ(markerInPicture, "1");
    expectMerged(admin, "baza", shippedData());
}
