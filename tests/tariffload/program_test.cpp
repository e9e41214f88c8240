// The real tariffload binary under Xvfb (no window manager): it activates its
// window, loads both databases and ends by itself; with a bad password it shows
// the start-up error box and ends with exit code 1.
#include "tariff_test_util.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <fstream>

using namespace tariffload::test;

namespace {

class Xvfb {
  public:
    Xvfb() {
        for (int n = 71; n < 99; ++n)
            if (!QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n)) &&
                !QFile::exists(QString("/tmp/.X%1-lock").arg(n))) {
                display_ = QString(":%1").arg(n);
                break;
            }
        process_.start("Xvfb", {display_, "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        process_.waitForStarted();
        QElapsedTimer t;
        t.start();
        while (!QFile::exists("/tmp/.X11-unix/X" + display_.mid(1)) && t.elapsed() < 10000)
            QThread::msleep(50);
    }
    ~Xvfb() {
        process_.terminate();
        process_.waitForFinished(5000);
    }
    const QString& display() const { return display_; }

  private:
    QString display_;
    QProcess process_;
};

QProcessEnvironment programEnvironment(const Xvfb& x, const std::string& config) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", x.display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("BAZA_TOOLS_CONFIG", QString::fromStdString(config));
    return env;
}

const QString program = QString(BAZA_BIN_DIR) + "/tariffload";

TEST(Program, LoadsBothDatabasesAndEndsByItself) {
    baza::test::AdminDb admin;
    admin.loadPreRelease("baza");
    admin.loadPreRelease("baza1");
    Xvfb x;
    QProcess p;
    p.setProcessEnvironment(programEnvironment(x, *baza::test::scratchSettings().optionFile));
    p.start(program, {"--sample"});
    ASSERT_TRUE(p.waitForStarted());
    const bool ended = p.waitForFinished(180000);
    if (!ended)
        p.kill();
    ASSERT_TRUE(ended) << "tariffload did not end by itself";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    expectMerged(admin, "baza", shippedData());
    expectMerged(admin, "baza1", shippedData());
}

TEST(Program, BadPasswordShowsTheErrorBoxAndExitsWith1) {
    const std::string cnf = wrongPasswordOptionFile();
    Xvfb x;
    QProcess p;
    p.setProcessEnvironment(programEnvironment(x, cnf));
    p.start(program, {});
    ASSERT_TRUE(p.waitForStarted());
    // Wait for the box, then dismiss it with Return.
    QString box;
    QElapsedTimer t;
    t.start();
    while (box.isEmpty() && t.elapsed() < 20000 && p.state() == QProcess::Running) {
        QProcess search;
        search.setProcessEnvironment(programEnvironment(x, cnf));
        search.start("xdotool", {"search", "--name", "^Application Error$"});
        search.waitForFinished();
        box = QString::fromUtf8(search.readAllStandardOutput()).split('\n').value(0).trimmed();
        if (box.isEmpty())
            QThread::msleep(200);
    }
    ASSERT_FALSE(box.isEmpty()) << "no Application Error box";
    QProcess key;
    key.setProcessEnvironment(programEnvironment(x, cnf));
    key.start("xdotool", {"windowfocus", "--sync", box, "key", "Return"});
    key.waitForFinished();
    const bool ended = p.waitForFinished(20000);
    if (!ended)
        p.kill();
    ASSERT_TRUE(ended);
    EXPECT_EQ(p.exitCode(), 1);
}

} // namespace
