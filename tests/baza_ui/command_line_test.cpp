// The shared command-line manners: what each kind of command line gives back,
// and the word on a missing display.
#include <baza_ui/command_line.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// An empty exitCode means the program may go on; a number means it should end with that code.
struct Outcome {
    std::optional<int> exitCode;
    std::string out;
    std::string err;
};

// The arguments are taken by value because argv points into their strings. The program's path is
// inserted before the pointers are collected, since an insertion can move the strings and leave
// earlier pointers dangling.
Outcome parse(std::vector<std::string> arguments) {
    baza::CommandLine line("dbupgrade", "Test program.");
    line.addOption(QCommandLineOption("check", "Report only."));
    line.addOption(QCommandLineOption("data", "The list to load.", "FILE"));
    std::vector<char*> argv;
    arguments.insert(arguments.begin(), "/some/folder/dbupgrade");
    for (auto& a : arguments)
        argv.push_back(a.data());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Outcome o;
    o.exitCode = line.parse(static_cast<int>(argv.size()), argv.data());
    o.out = testing::internal::GetCapturedStdout();
    o.err = testing::internal::GetCapturedStderr();
    return o;
}

TEST(CommandLine, EachKindOfCommandLine) {
    struct Case {
        std::vector<std::string> arguments;
        std::optional<int> exitCode;
        std::string inOut; // expected in standard output ("" for nothing)
        std::string inErr; // expected in standard error ("" for nothing)
    };
    // Help and version answer on standard output with 0, refusals on standard error with
    // usageExitCode. The file name with a blank is one argument, while --data alone lacks its
    // value.
    const Case cases[] = {
        {{}, std::nullopt, "", ""},
        {{"--check"}, std::nullopt, "", ""},
        {{"--data", "a b.txt"}, std::nullopt, "", ""},
        {{"--help"}, 0, "Usage: dbupgrade [options]", ""},
        {{"-h"}, 0, "--check", ""},
        {{"--version"}, 0, "dbupgrade " + baza::toolsVersion().toStdString() + "\n", ""},
        {{"--frobnicate"}, baza::usageExitCode, "", "Unknown option 'frobnicate'"},
        {{"--data"}, baza::usageExitCode, "", "Missing value after '--data'"},
        {{"stray"}, baza::usageExitCode, "", "Unexpected argument 'stray'"},
    };
    for (const Case& c : cases) {
        // The name only labels failures; front() on an empty vector would be undefined, hence the
        // check.
        const std::string name = c.arguments.empty() ? "(none)" : c.arguments.front();
        const Outcome o = parse(c.arguments);
        EXPECT_EQ(o.exitCode, c.exitCode) << name;
        // An empty expectation needs its own branch: find("") succeeds in any text, so unwanted
        // output would pass unnoticed.
        if (c.inOut.empty())
            EXPECT_EQ(o.out, "") << name;
        else
            EXPECT_NE(o.out.find(c.inOut), std::string::npos) << name << ": " << o.out;
        if (c.inErr.empty()) {
            EXPECT_EQ(o.err, "") << name;
        } else {
            EXPECT_NE(o.err.find(c.inErr), std::string::npos) << name << ": " << o.err;
            // A refused command line also shows how to call the program.
            EXPECT_NE(o.err.find("Usage: dbupgrade"), std::string::npos) << name;
        }
    }
}

// The number is written out here, so a change of the project's version must change this line too.
TEST(CommandLine, VersionIsTheProjectVersion) {
    EXPECT_EQ(baza::toolsVersion().toStdString(), "19.11.04");
}

TEST(CommandLine, DisplayIsJudgedFromTheEnvironment) {
    // The environment belongs to the whole process, so the values are kept for the tests that
    // follow. All three are then cleared, or a desktop's own display would spoil the first check.
    const QByteArray saved[] = {qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"),
                                qgetenv("WAYLAND_DISPLAY")};
    const char* names[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
    for (const char* n : names)
        qunsetenv(n);

    testing::internal::CaptureStderr();
    EXPECT_FALSE(baza::displayAvailable("personsedit"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("personsedit: no display", 0), 0u) << err;
    EXPECT_NE(err.find("xvfb-run"), std::string::npos);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line";

    // Each variable is set alone and cleared again, which shows that any one of them is enough.
    // The value "x" need not name a display that can be opened.
    for (const char* n : names) {
        qputenv(n, "x");
        testing::internal::CaptureStderr();
        EXPECT_TRUE(baza::displayAvailable("personsedit")) << n;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << n;
        qunsetenv(n);
    }
    // qgetenv gives a null array for an unset variable, so one that was set but empty is put back
    // and one that was unset stays so. The checks above are EXPECT, not ASSERT, so a failure still
    // reaches this loop.
    for (int i = 0; i < 3; ++i)
        if (!saved[i].isNull())
            qputenv(names[i], saved[i]);
}

} // namespace
