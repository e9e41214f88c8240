// The real dbupgrade binary in a real X window (Xvfb), clicked with xdotool.
#include "database_dump.h"
#include "installation.h"
#include "test_files.h"

#include <xvfb_display.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using baza::Value;
using baza::test::AdminDb;

using dbupgrade::test::contents;

namespace {

// Runs the built program as a child process on a virtual X display, drives it from outside with
// xdotool, and judges it by its exit code, the files on disk and the database contents. The
// fixture starts the display and fills a temporary Wine prefix with a program file and its waiting
// replacement. The tests then load an installation, start the program, find a window by its title,
// send clicks or keys and wait for the process to end. Data must be in place before the start, and
// a window must be found before input is sent to it.
std::string output(const std::string& command) {
    std::string out;
    // A failed popen leaves the result empty, just like a command that prints nothing.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    // The newline that ends a printed window id would spoil its comparison with the id from
    // window(). Blanks at the start stay.
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

// Starts argv[0], looked up in PATH, with the assignments added to the inherited environment, and
// returns at once with the child's pid; the caller reaps it through waitFor. argv must hold at
// least the program.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
    pid_t pid = fork();
    if (pid == 0) {
        // putenv keeps the pointer instead of copying the text, so the strings must live until
        // execvp; the child's copy of the vector does.
        for (const std::string& assignment : environment)
            putenv(const_cast<char*>(assignment.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only when execvp fails. _exit skips the exit handlers and stdio buffers
        // inherited from the test process, and waitFor reports 127.
        _exit(127);
    }
    return pid;
}

// The exit code, or -1 after killing a process that did not end in time.
int waitFor(pid_t pid, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        // WNOHANG makes waitpid return 0 while the child runs, so the loop can watch the limit. A
        // child ended by a signal also gives -1.
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    // Reaps the killed child, so it is gone before the test goes on.
    waitpid(pid, &status, 0);
    return -1;
}

class EndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        // Skipping ends SetUp here, and GoogleTest then leaves out the test body.
        if (!baza::test::xdotoolInstalled())
            GTEST_SKIP() << "xdotool is needed (scripts/deps installs it)";
        xvfb = std::make_unique<baza::test::XvfbDisplay>();
        if (!xvfb->available())
            GTEST_SKIP() << "Xvfb is not installed or did not start";
        display = xvfb->display();

        fs::create_directories(prefix / "drive_c" / "Orvena II");
        // The texts stand in for program files: by reading them a test can tell which of the two
        // is in place. Each temporary stream closes at the end of its statement, so the text is on
        // disk before the program starts.
        std::ofstream(prefix / "drive_c" / "Orvena II" / "orvenaII.exe") << "MZ release 19.10.01";
        std::ofstream(prefix / "drive_c" / "Orvena II" / "orvenaII._") << "MZ release 19.11.04";
    }
    // GoogleTest calls this after a skipped SetUp or a failed ASSERT too, so it can run with no
    // installation loaded.
    void TearDown() override { dbupgrade::test::dropInstallation(admin); }

    static std::string binary() { return std::string(BAZA_BIN_DIR) + "/dbupgrade"; }
    pid_t startProgram() {
        // xcb makes Qt open an X11 window on the virtual display, where xdotool can reach it,
        // whatever platform the desktop session would choose.
        return spawn({binary()}, {"DISPLAY=" + display, "WINEPREFIX=" + prefix.path().string(),
                                  "QT_QPA_PLATFORM=xcb"});
    }
    // Waits for a window of that exact title; its id, or empty.
    std::string window(const std::string& title) {
        // The anchors matter for the title "-", which would otherwise match every title with a
        // hyphen in it. The title goes in as a regular expression, unescaped.
        return xvfb->waitForWindow("^" + title + "$", 20);
    }
    std::string xdotool(const std::string& arguments) {
        // Error text joins the result, so a failed comparison shows what xdotool complained about.
        return output("DISPLAY=" + display + " xdotool " + arguments + " 2>&1");
    }

    AdminDb admin;
    std::unique_ptr<baza::test::XvfbDisplay> xvfb;
    std::string display;
    dbupgrade::test::TempFolder prefix{"dbupgrade-wine"};
};

TEST_F(EndToEnd, OperatorClicksContinueAndTheProgramEnds) {
    dbupgrade::test::loadInstallation(admin);
    pid_t program = startProgram();
    const std::string id = window("-");
    ASSERT_FALSE(id.empty()) << "no window";
    // Shown: nothing is replaced before the click.
    EXPECT_EQ(contents(prefix / "drive_c" / "Orvena II" / "orvenaII.exe"), "MZ release 19.10.01");
    EXPECT_TRUE(fs::exists(prefix / "drive_c" / "Orvena II" / "orvenaII._"));
    // The click below relies on this layout: 328 + 121/2 gives x 388, and 452 + 8 + 25/2 gives y
    // 472, both relative to the window.
    EXPECT_EQ(xdotool("getwindowgeometry " + id + " | sed -n 3p"), "  Geometry: 796x499");
    // The continue button sits in the bottom panel: 328,8 + 121x25 within 0,452.
    xdotool("mousemove --window " + id + " 388 472 click 1");
    EXPECT_EQ(waitFor(program, std::chrono::seconds(60)), 0);
    EXPECT_EQ(admin.scalar("SELECT ver FROM test.ver"), Value("19.11.04"));
    EXPECT_EQ(contents(prefix / "drive_c" / "Orvena II" / "orvenaII.exe"), "MZ release 19.11.04");
    EXPECT_FALSE(fs::exists(prefix / "drive_c" / "Orvena II" / "orvenaII._"));
    for (const char* db : {"baza", "baza1"}) {
        SCOPED_TRACE(db);
        EXPECT_EQ(admin.scalar(std::string("SELECT COUNT(*) FROM `") + db + "`.operacii"),
                  Value("19"));
        EXPECT_EQ(
            admin.scalar(std::string("SELECT Drzava FROM `") + db + "`.zemja WHERE zemja='ME'"),
            Value("Црна Гора"));
    }
}

// The window opened by mistake: Esc leaves it at once with 0, and neither the
// program files nor the databases change.
TEST_F(EndToEnd, EscapeBeforeContinueLeavesEverythingAsItWas) {
    dbupgrade::test::loadInstallation(admin);
    // Taken before the program starts, so that any change it makes shows up as a differing key.
    // The dump leaves out the table Norma.
    const auto before = dbupgrade::test::dumpInstallation(admin);
    pid_t program = startProgram();
    const std::string id = window("-");
    ASSERT_FALSE(id.empty()) << "no window";
    // --sync waits until the window has the focus; without it the key could be sent too early and
    // miss the window.
    xdotool("windowfocus --sync " + id + " key Escape");
    EXPECT_EQ(waitFor(program, std::chrono::seconds(20)), 0);
    EXPECT_EQ(contents(prefix / "drive_c" / "Orvena II" / "orvenaII.exe"), "MZ release 19.10.01");
    EXPECT_EQ(contents(prefix / "drive_c" / "Orvena II" / "orvenaII._"), "MZ release 19.11.04");
    EXPECT_EQ(dbupgrade::test::differences(dbupgrade::test::dumpInstallation(admin), before),
              std::vector<std::string>{});
}

// After a failed upgrade the operator dismisses the message and leaves with
// Esc; the exit code says that the upgrade did not go through.
TEST_F(EndToEnd, FailedUpgradeLeftWithEscapeExitsWithOne) {
    dbupgrade::test::loadInstallation(admin);
    // The missing column is what makes this upgrade fail.
    admin.exec("ALTER TABLE baza.fakturi DROP COLUMN izjava");
    pid_t program = startProgram();
    const std::string id = window("-");
    ASSERT_FALSE(id.empty()) << "no window";
    xdotool("mousemove --window " + id + " 388 472 click 1");
    // The error box bears the program's title: its file name without extension.
    const std::string box = window(fs::path(binary()).stem().string());
    ASSERT_FALSE(box.empty()) << "no error box";
    xdotool("windowfocus --sync " + box + " key Return");
    // Equality with the single id also shows that no second window titled "-" is visible.
    EXPECT_EQ(output("DISPLAY=" + display + " xdotool search --onlyvisible --name '^-$'"), id)
        << "the window stays after the message";
    xdotool("windowfocus --sync " + id + " key Escape");
    EXPECT_EQ(waitFor(program, std::chrono::seconds(20)), 1);
    EXPECT_EQ(admin.scalar("SELECT ver FROM test.ver"), Value("19.10.01"));
}

// The main application still open on a workstation: the click shows why the
// upgrade does not start, and once it is closed a second click upgrades.
TEST_F(EndToEnd, ApplicationStillOpenRefusesUntilItIsClosed) {
    dbupgrade::test::loadInstallation(admin);
    // A session of its own holds the lock; it sits behind a pointer so that the test can end it
    // midway.
    auto workstation = std::make_unique<AdminDb>();
    workstation->exec("USE baza");
    workstation->exec("LOCK TABLES lica READ");
    pid_t program = startProgram();
    const std::string id = window("-");
    ASSERT_FALSE(id.empty()) << "no window";
    const auto clicked = std::chrono::steady_clock::now();
    xdotool("mousemove --window " + id + " 388 472 click 1");
    const std::string box = window(fs::path(binary()).stem().string());
    ASSERT_FALSE(box.empty()) << "no message";
    // The message has to come promptly; a program that sat waiting for the lock would fail here
    // even if its box appeared in the end.
    EXPECT_LT(std::chrono::steady_clock::now() - clicked, std::chrono::seconds(10));
    if (const char* shots = std::getenv("BAZA_SCREENSHOTS"))
        xvfb->run("import -window root " + std::string(shots) + "/dbupgrade-application-open.png");
    xdotool("windowfocus --sync " + box + " key Return");
    EXPECT_EQ(admin.scalar("SELECT ver FROM test.ver"), Value("19.10.01"));
    EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM information_schema.columns WHERE "
                           "table_schema='baza' AND table_name='profakturi' AND "
                           "column_name='izjava'"),
              Value("0"));
    EXPECT_EQ(output("DISPLAY=" + display + " xdotool search --onlyvisible --name '^-$'"), id)
        << "the window stays";

    // Ending the session releases its table lock, so the same click now goes through.
    workstation.reset();
    xdotool("mousemove --window " + id + " 388 472 click 1");
    EXPECT_EQ(waitFor(program, std::chrono::seconds(60)), 0);
    EXPECT_EQ(admin.scalar("SELECT ver FROM test.ver"), Value("19.11.04"));
}

TEST_F(EndToEnd, WithoutDatabaseTheProgramShowsApplicationErrorAndExitsWithOne) {
    dbupgrade::test::loadInstallation(admin, dbupgrade::test::Baza1::None);
    // With no baza1 loaded and baza dropped, neither database is there when the program starts.
    admin.dropDatabase("baza");
    pid_t program = startProgram();
    const std::string box = window("Application Error");
    ASSERT_FALSE(box.empty()) << "no error box";
    EXPECT_EQ(output("DISPLAY=" + display + " xdotool search --onlyvisible --name '^-$'"), "");
    xdotool("windowfocus --sync " + box + " key Return");
    EXPECT_EQ(waitFor(program, std::chrono::seconds(20)), 1);
    // Nothing was swapped: the window never opened.
    EXPECT_EQ(contents(prefix / "drive_c" / "Orvena II" / "orvenaII.exe"), "MZ release 19.10.01");
}

} // namespace
