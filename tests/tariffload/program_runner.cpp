/*
 * Starts the tested binary as a child process, gathers its exit code and both output streams, and
 * supplies the environment, X display, files and database comparison such a test needs. run() is
 * the short path: it constructs a Started, dismisses a box if one is expected, and returns what
 * finish() collected. Standard error is drained into err_ by readError() throughout the waits,
 * while standard output stays buffered in the process until finish(). Each wait also passes
 * through restartedForTheDisplay(), so a start the X server turned away is repeated without the
 * caller noticing.
 */
#include "program_runner.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>

namespace tariffload::test {

QString programPath() {
    return QString(BAZA_BIN_DIR) + "/tariffload";
}

QString programTitle(const QString& binary) {
    return QFileInfo(binary).completeBaseName();
}

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    return os << "exit " << o.exitCode << ", stderr: " << o.err;
}

QProcessEnvironment environment(const QString& display, const std::string& config) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BAZA_TOOLS_CONFIG",
               QString::fromStdString(config.empty() ? *baza::test::scratchSettings().optionFile
                                                     : config));
    // The inherited values go first, so that "" really means no display even when the tests run on
    // a desktop.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    // Qt warns on standard error without one; the tests read that stream.
    static const QTemporaryDir runtime;
    // The folder is static: it is shared by all runs and lasts until the test process exits.
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    if (display == "offscreen") {
        env.insert("QT_QPA_PLATFORM", "offscreen");
    } else if (!display.isEmpty()) {
        env.insert("DISPLAY", display);
        env.insert("QT_QPA_PLATFORM", "xcb");
    }
    return env;
}

Started::Started(const QStringList& arguments, const QProcessEnvironment& env,
                 const QString& binary, const QString& workingFolder, const QStringList& command)
    : env_(env), binary_(binary), arguments_(arguments), command_(command) {
    process_.setProcessEnvironment(env);
    if (!workingFolder.isEmpty())
        process_.setWorkingDirectory(workingFolder);
    // Makes waitForReadyRead() wake for standard error, which the wait loops watch.
    process_.setReadChannel(QProcess::StandardError);
    start();
}

void Started::start() {
    // Text and time of a refused attempt are forgotten, so results describe the latest start only.
    err_.clear();
    firstErrorLine_ = -1;
    clock_.start();
    // With the command {"wrap", "out"} the process started is: wrap out BINARY ARGUMENTS.
    if (command_.isEmpty())
        process_.start(binary_, arguments_);
    else
        process_.start(command_.front(), command_.mid(1) + QStringList{binary_} + arguments_);
    process_.waitForStarted();
}

bool Started::restartedForTheDisplay() {
    if (running())
        return false;
    // Fetches the last output of the ended process, which the check below needs; callers also see
    // it in err_ when no restart follows.
    readError();
    if (restarts_ >= 2 ||
        err_.find("qt.qpa.xcb: could not connect to display") == std::string::npos)
        return false;
    ++restarts_;
    std::cout << "[ display  ] the X server did not take the program's connection; started "
                 "again\n";
    start();
    return true;
}

Started::~Started() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

// The time recorded is when the newline was noticed, not when it was written, so it is as coarse
// as the caller's polling. The search covers all of err_ because a line can arrive in pieces.
void Started::readError() {
    err_ += process_.readAllStandardError().toStdString();
    if (firstErrorLine_ < 0 && err_.find('\n') != std::string::npos)
        firstErrorLine_ = clock_.elapsed();
}

bool Started::hasErrorLine() {
    readError();
    return firstErrorLine_ >= 0;
}

qint64 Started::waitForErrorLine(int timeoutMs) {
    QElapsedTimer t;
    t.start();
    readError();
    // The timeout spans restarts, but the value returned counts from the latest start. The restart
    // is tried only once the process is no longer running.
    while (firstErrorLine_ < 0 && t.elapsed() < timeoutMs &&
           (running() || restartedForTheDisplay())) {
        process_.waitForReadyRead(20);
        readError();
    }
    return firstErrorLine_;
}

bool Started::waitForErrorText(const std::string& text, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    readError();
    while (err_.find(text) == std::string::npos && t.elapsed() < timeoutMs &&
           (running() || restartedForTheDisplay())) {
        process_.waitForReadyRead(std::min<qint64>(20, timeoutMs));
        readError();
    }
    return err_.find(text) != std::string::npos;
}

bool Started::dismissBox(const QString& title, int timeoutMs) {
    QString box;
    QElapsedTimer t;
    t.start();
    while (box.isEmpty() && t.elapsed() < timeoutMs && (running() || restartedForTheDisplay())) {
        QProcess search;
        search.setProcessEnvironment(env_);
        // xdotool takes the name as a regular expression; the anchors keep a longer title that
        // merely contains this one from matching.
        search.start("xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"});
        search.waitForFinished();
        // One window id is printed per line; the first is used, and no output means no such window
        // yet.
        box = QString::fromUtf8(search.readAllStandardOutput()).split('\n').value(0).trimmed();
        if (box.isEmpty())
            process_.waitForReadyRead(100);
        readError();
    }
    if (box.isEmpty())
        return false;
    QProcess key;
    key.setProcessEnvironment(env_);
    // No window manager hands out the focus, so it is set explicitly, and --sync waits for it
    // before Return is sent to the focused window.
    key.start("xdotool", {"windowfocus", "--sync", box, "key", "Return"});
    key.waitForFinished();
    return true;
}

Outcome Started::finish(int timeoutMs) {
    Outcome o;
    // Each attempt gets the full timeout, so two restarts can stretch the wait to three times
    // timeoutMs.
    do {
        // A process that ended while the test waited for something else is
        // done already; waitForFinished() says false for it.
        o.ended = process_.state() == QProcess::NotRunning || process_.waitForFinished(timeoutMs);
        readError();
    } while (o.ended && restartedForTheDisplay());
    if (!o.ended) {
        process_.kill();
        process_.waitForFinished(5000);
    }
    // A crash or the kill above gives -1, which no normal exit code can equal.
    o.exitCode = process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    o.out = process_.readAllStandardOutput().toStdString();
    readError();
    o.err = err_;
    return o;
}

Outcome run(const QStringList& arguments, const QProcessEnvironment& env, const QString& boxTitle,
            const QString& workingFolder, const QString& binary) {
    Started start(arguments, env, binary, workingFolder);
    // A missing box is recorded as a failure without returning, so the process is still waited for
    // and its output reported.
    if (!boxTitle.isEmpty() && !start.dismissBox(boxTitle))
        ADD_FAILURE() << "no box titled " << boxTitle.toStdString();
    return start.finish();
}

Xvfb::Xvfb() {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() ||
        QStandardPaths::findExecutable("xdotool").isEmpty())
        return;
    // -noreset: by default the server resets when its last client leaves and
    // refuses connections meanwhile, which the next run can run into.
    process_.start(
        "Xvfb", {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"});
    if (!process_.waitForStarted())
        return;
    QElapsedTimer t;
    t.start();
    // With -displayfd 1 the server prints its display number once it is ready for connections, so
    // a whole line means both that the number is known and that clients can connect.
    while (!process_.canReadLine() && process_.state() == QProcess::Running && t.elapsed() < 10000)
        process_.waitForReadyRead(200);
    // "71\n" becomes ":71". If the server ended or stayed silent, the line is empty and so is
    // display_, which makes the suite skip.
    const QString number = QString::fromLatin1(process_.readLine()).trimmed();
    if (!number.isEmpty())
        display_ = ":" + number;
}

Xvfb::~Xvfb() {
    // A polite end lets the server remove its lock file and socket, which a kill would leave
    // behind.
    process_.terminate();
    process_.waitForFinished(5000);
}

// A file that cannot be opened reads as an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const QString& path, const std::string& content) {
    // Creates missing parent folders, since opening a stream does not.
    QDir().mkpath(QFileInfo(path).absolutePath());
    std::ofstream out(path.toStdString(), std::ios::binary);
    out << content;
}

Untouched::Untouched(baza::test::AdminDb& admin, std::vector<std::string> databases)
    : admin_(admin), databases_(std::move(databases)) {
    // Reads the member, as the parameter has been moved from. before_[i] belongs to databases_[i],
    // and check() relies on that order. Construct this after the databases are prepared and before
    // the run.
    for (const std::string& db : databases_)
        before_.push_back(tarifiRows(admin, db));
}

// Can be repeated after several runs; each call compares with the rows taken at construction.
void Untouched::check() {
    for (size_t i = 0; i < databases_.size(); ++i) {
        const std::string& db = databases_[i];
        EXPECT_FALSE(tableExists(admin_, db, "tarifa2019")) << db;
        EXPECT_FALSE(columnExists(admin_, db, "tarifi", "y2019")) << db;
        EXPECT_EQ(tarifiRows(admin_, db), before_[i]) << db;
    }
}

} // namespace tariffload::test
