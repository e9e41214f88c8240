// A connection that cannot use Connector/C's non-blocking calls (TLS through
// Windows' Schannel) runs each call's blocking twin through the waiter: with
// windows, on a thread of the waiter's own while their events go on.
#include <baza_data/nonblocking_call.h>
#include <baza_ui/window_waiter.h>
#include <test_db.h>

#include <QTimer>

#include <gtest/gtest.h>

#include <mysql.h>

#include <string>
#include <thread>

using namespace baza;

namespace {

TEST(WindowWaiter, ABlockingCallRunsAsideWhileTheWindowsEventsGoOn) {
    WindowWaiter& waiter = WindowWaiter::install();
    MYSQL* m = mysql_init(nullptr);
    ASSERT_NE(m, nullptr);
    const std::string file = *test::scratchSettings().optionFile;
    mysql_optionsv(m, MYSQL_READ_DEFAULT_FILE, file.c_str());
    // No MYSQL_OPT_NONBLOCK: the form a connection takes for TLS on Windows.
    ASSERT_NE(detail::realConnect(m, nullptr, 0), nullptr) << mysql_error(m);
    ASSERT_FALSE(detail::isNonBlocking(m));

    int ticks = 0;
    bool waitingAtTick = true;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        waitingAtTick = waitingAtTick && waiter.isWaiting();
    });
    timer.start(20);
    const std::thread::id mainThread = std::this_thread::get_id();
    std::thread::id callThread;
    waiter.runAside([&] { callThread = std::this_thread::get_id(); });
    EXPECT_NE(callThread, mainThread);

    const unsigned long long loopsBefore = waiter.loopsRun();
    const std::string sleep = "SELECT SLEEP(0.6), 'answered'";
    ASSERT_EQ(detail::realQuery(m, sleep.data(), sleep.size()), 0) << mysql_error(m);
    MYSQL_RES* result = detail::storeResult(m);
    ASSERT_NE(result, nullptr) << mysql_error(m);
    const MYSQL_ROW row = mysql_fetch_row(result);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(std::string(row[1]), "answered");
    mysql_free_result(result);
    timer.stop();
    mysql_close(m);

    // The timer went on during the statement, inside the waiter's wait.
    EXPECT_GE(ticks, 3);
    EXPECT_TRUE(waitingAtTick);
    EXPECT_GT(waiter.loopsRun(), loopsBefore);
    EXPECT_FALSE(waiter.isWaiting());
}

} // namespace
