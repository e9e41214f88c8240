// The personsedit binary from the outside: its command line, a missing
// display, and a settings file that cannot be read.
#include "test_helpers.h"

#include <baza_ui/command_line.h>
#include <xvfb_display.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <filesystem>

namespace {

const QString program = QString(BAZA_BIN_DIR) + "/personsedit";

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// The environment of a run without any display.
QProcessEnvironment withoutDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY"})
        env.remove(name);
    return env;
}

Outcome run(const QStringList& arguments, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    Outcome r;
    if (!p.waitForStarted() || !p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        r.err = "did not end";
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

TEST(Program, CommandLineWithoutADisplay) {
    struct Case {
        QStringList arguments;
        int exitCode;
        std::string out; // the whole standard output, or a part of it
        bool wholeOut;
        std::string errStart;
        std::string errPart;
    };
    const Case cases[] = {
        {{}, 1, "", true, "personsedit: no display to open the window on", "xvfb-run"},
        {{"--help"}, 0, "Usage: personsedit [options]", false, "", ""},
        {{"--version"},
         0,
         "personsedit " + baza::toolsVersion().toStdString() + "\n",
         true,
         "",
         ""},
        {{"--frobnicate"},
         baza::usageExitCode,
         "",
         true,
         "personsedit: Unknown option 'frobnicate'",
         "Usage: personsedit [options]"},
        {{"stray"},
         baza::usageExitCode,
         "",
         true,
         "personsedit: Unexpected argument 'stray'",
         "Usage: personsedit [options]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Outcome r = run(c.arguments, withoutDisplay());
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        if (c.wholeOut) {
            EXPECT_EQ(r.out, c.out);
        } else {
            EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        }
        if (c.errStart.empty()) {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_EQ(r.err.rfind(c.errStart, 0), 0u) << r.err;
            EXPECT_NE(r.err.find(c.errPart), std::string::npos) << r.err;
        }
    }
    const Outcome noDisplay = run({}, withoutDisplay());
    EXPECT_EQ(std::count(noDisplay.err.begin(), noDisplay.err.end(), '\n'), 1)
        << "one line: " << noDisplay.err;
}

std::string connectionsSoFar(baza::test::AdminDb& admin) {
    return admin
        .scalar("SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS "
                "WHERE VARIABLE_NAME='CONNECTIONS'")
        .value_or("");
}

// A settings file that is missing, or a folder in its place (which no user can
// read as a file, root included): the start-up error names it, the program
// ends with exit code 1 once the box is dismissed, and nothing connects,
// although the standard option files (here ~/.my.cnf) would reach the server.
TEST(Program, UnreadableSettingsFileIsNamedAndNothingConnects) {
    baza::test::XvfbDisplay x;
    if (!x.available() || !baza::test::xdotoolInstalled())
        GTEST_SKIP() << "Xvfb or xdotool is not available";
    baza::test::AdminDb admin;
    // A home of its own in the scratch server's private folder, since its
    // ~/.my.cnf carries the password.
    QTemporaryDir dir(QString::fromStdString(baza::test::privatePath("home-XXXXXX")));
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QFile::copy(QString::fromStdString(*baza::test::scratchSettings().optionFile),
                            dir.filePath(".my.cnf")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.cnf"));

    for (const QString& file : {dir.filePath("missing.cnf"), dir.filePath("folder.cnf")}) {
        SCOPED_TRACE(file.toStdString());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromStdString(x.display()));
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("HOME", dir.path());
        env.insert("BAZA_TOOLS_CONFIG", file);
        const std::string connectionsBefore = connectionsSoFar(admin);

        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, {});
        ASSERT_TRUE(p.waitForStarted());
        const std::string box = x.waitForWindow("^Application Error$", 20,
                                                [&] { return p.state() == QProcess::Running; });
        EXPECT_FALSE(box.empty()) << "no Application Error box";
        if (!box.empty())
            x.run("xdotool windowfocus --sync " + box + " key Return");
        const bool ended = p.waitForFinished(20000);
        if (!ended) {
            p.kill();
            p.waitForFinished();
        }
        ASSERT_TRUE(ended);
        EXPECT_EQ(p.exitCode(), 1);
        const std::string err = p.readAllStandardError().toStdString();
        EXPECT_NE(err.find("Exception DbError in module personsedit"), std::string::npos) << err;
        EXPECT_NE(err.find("Cannot read the settings file '" + file.toStdString() + "'"),
                  std::string::npos)
            << err;
        EXPECT_EQ(connectionsSoFar(admin), connectionsBefore) << "the program connected";
    }
}

} // namespace
