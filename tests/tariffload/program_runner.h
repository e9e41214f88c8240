// Runs the real tariffload binary for the tests: its environment, a run to
// its end (dismissing an error box on an X display as an operator would), a
// start that the test drives step by step, and an X server for the runs that
// show a box.
#pragma once

#include "tariff_test_util.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace tariffload::test {

// The binary under test.
QString programPath();

// The title of the program's error boxes, as baza::programTitle() gives it in
// the program: its file name without extension.
QString programTitle(const QString& binary = programPath());

struct Outcome {
    bool ended = false;
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o);

// The environment of a program run: the scratch server's settings (or
// `config`), and `display` for Qt's platform: "" for none at all, "offscreen",
// or an X display such as ":71".
QProcessEnvironment environment(const QString& display, const std::string& config = {});

// One start of a program that the test drives: the process runs from the
// constructor on; `command` comes first when given (a wrapper that runs the
// program).
class Started {
  public:
    Started(const QStringList& arguments, const QProcessEnvironment& env,
            const QString& binary = programPath(), const QString& workingFolder = {},
            const QStringList& command = {});
    ~Started();

    bool running() const { return process_.state() == QProcess::Running; }
    // Milliseconds from the start until the first whole line on standard
    // error; -1 when none came within `timeoutMs` or the process ended first.
    qint64 waitForErrorLine(int timeoutMs);
    // Whether a line arrived on standard error, without waiting.
    bool hasErrorLine();
    // Whether `text` arrived on standard error within `timeoutMs`.
    bool waitForErrorText(const std::string& text, int timeoutMs);
    // Waits up to `timeoutMs` for a visible window titled `title` and
    // dismisses it with Return; false when none showed.
    bool dismissBox(const QString& title, int timeoutMs = 30000);
    // Waits for the end (the process is killed after `timeoutMs`).
    Outcome finish(int timeoutMs = 120000);

  private:
    void start();
    void readError();
    // Starts the program again, at most twice, when it ended at once because
    // the X server did not take its connection: the test machine's display
    // is shared with other test runs, and that says nothing of the program.
    bool restartedForTheDisplay();

    QProcess process_;
    QProcessEnvironment env_;
    QString binary_;
    QStringList arguments_;
    QStringList command_;
    int restarts_ = 0;
    QElapsedTimer clock_;
    std::string err_;
    qint64 firstErrorLine_ = -1;
};

// Runs `binary` to its end; with `boxTitle`, waits for that window on the X
// display and dismisses it with Return, as an operator would.
Outcome run(const QStringList& arguments, const QProcessEnvironment& env,
            const QString& boxTitle = {}, const QString& workingFolder = {},
            const QString& binary = programPath());

// An X server without a window manager for the runs that show a box. Xvfb
// picks a free display itself, so that two test runs cannot take the same one.
class Xvfb {
  public:
    Xvfb();
    ~Xvfb();
    // Empty when no X server could be started.
    const QString& display() const { return display_; }

  private:
    QString display_;
    QProcess process_;
};

// One X server for all the runs of a suite that need one.
class WithXvfb : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { x_ = std::make_unique<Xvfb>(); }
    static void TearDownTestSuite() { x_.reset(); }
    void SetUp() override {
        if (x_->display().isEmpty())
            GTEST_SKIP() << "needs Xvfb and xdotool";
    }
    static QString display() { return x_->display(); }

  private:
    static inline std::unique_ptr<Xvfb> x_;
};

std::string readFile(const std::string& path);
void writeFile(const QString& path, const std::string& content);

// What a refused start must leave: the databases as they were, no staging
// table, no 2019 column.
class Untouched {
  public:
    explicit Untouched(baza::test::AdminDb& admin, std::vector<std::string> databases = {"baza"});
    void check();

  private:
    baza::test::AdminDb& admin_;
    std::vector<std::string> databases_;
    std::vector<std::vector<std::vector<baza::Value>>> before_;
};

} // namespace tariffload::test
