// Where the run's log goes without --log: the folder chosen from the places a
// system offers, and the monthly file in it.
#include <baza_data/run_log.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <stdlib.h>
#else
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using namespace baza::run_log;

namespace {

std::string thisMonth() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m", &tm);
    return text;
}

} // namespace

#ifdef _WIN32

TEST(RunLogFolderTest, WindowsFolderIsBelowProgramData) {
    EXPECT_EQ(windowsFolder("C:\\ProgramData"), "C:\\ProgramData\\baza-tools\\log");
    EXPECT_EQ(windowsFolder("D:\\Site Data"), "D:\\Site Data\\baza-tools\\log");
    EXPECT_EQ(windowsFolder(""), "C:\\ProgramData\\baza-tools\\log");
}

// The monthly file of the program, in the folder that %ProgramData% gives.
TEST(RunLogFolderTest, DefaultFileIsTheMonthsFileUnderProgramData) {
    const char* was = std::getenv("ProgramData");
    const std::string before = was ? was : "";
    _putenv_s("ProgramData", "D:\\Site Data");
    const std::string month = thisMonth();
    const std::string file = defaultFile("dbupgrade");
    const std::string monthAfter = thisMonth();
    _putenv_s("ProgramData", before.c_str());
    const std::string folder = "D:\\Site Data\\baza-tools\\log\\";
    // Either month, should it turn while the test runs.
    EXPECT_TRUE(file == folder + "dbupgrade-" + month + ".log" ||
                file == folder + "dbupgrade-" + monthAfter + ".log")
        << file;
}

#else

namespace {

// A folder of the test's own that any account may pass through (so that a
// process without rights can look into it), removed at the end.
class Places {
  public:
    Places() {
        std::string pattern = (fs::temp_directory_path() / "run-log-folder-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder");
        root_ = pattern;
        fs::permissions(root_, fs::perms::owner_all | fs::perms::group_exec |
                                   fs::perms::others_exec | fs::perms::group_read |
                                   fs::perms::others_read);
    }
    ~Places() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    fs::path operator/(const std::string& name) const { return root_ / name; }

  private:
    fs::path root_;
};

// The choice as an account without rights to the places makes it: this
// process when it is not root (the folders given no write right), else a
// child that runs as nobody, since root may write any folder.
std::string chosenWithoutRights(const std::string& system, const std::string& stateHome,
                                const std::string& home) {
    if (geteuid() != 0)
        return posixFolder(system, stateHome, home);
    int answer[2];
    if (pipe(answer) != 0)
        throw std::runtime_error("no pipe");
    const pid_t child = fork();
    if (child == 0) {
        close(answer[0]);
        const gid_t nobody = 65534;
        if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)
            _exit(3);
        const std::string folder = posixFolder(system, stateHome, home);
        const bool written =
            write(answer[1], folder.data(), folder.size()) == static_cast<ssize_t>(folder.size());
        _exit(written ? 0 : 4);
    }
    close(answer[1]);
    std::string folder;
    char buffer[512];
    for (ssize_t n; (n = read(answer[0], buffer, sizeof buffer)) > 0;)
        folder.append(buffer, static_cast<size_t>(n));
    close(answer[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the child without rights failed: " + std::to_string(status));
    return folder;
}

} // namespace

// The system folder when it may be written or made; else the state folder of
// the XDG base directories, with its default when the variable is unset.
TEST(RunLogFolderTest, SystemFolderWhenItMayBeWrittenElseTheStateFolder) {
    Places places;
    const std::string home = (places / "home").string();
    const std::string state = (places / "state").string();
    const std::string fallback = state + "/baza-tools";
    fs::create_directories(places / "log" / "baza-tools");
    fs::create_directories(places / "empty log");
    std::ofstream(places / "file log");
    struct Case {
        const char* name;
        std::string system;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"a folder that may be written", (places / "log" / "baza-tools").string(),
         (places / "log" / "baza-tools").string()},
        {"missing, its parent may be written", (places / "empty log" / "baza-tools").string(),
         (places / "empty log" / "baza-tools").string()},
        {"missing, and so is its parent", (places / "no log" / "baza-tools").string(), fallback},
        {"a file where the parent should be", (places / "file log" / "baza-tools").string(),
         fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(posixFolder(c.system, state, home), c.expected);
        EXPECT_FALSE(fs::exists(places / "state")) << "the choice makes no folder";
    }
    fs::remove_all(places / "log" / "baza-tools");
    std::ofstream(places / "log" / "baza-tools");
    EXPECT_EQ(posixFolder((places / "log" / "baza-tools").string(), state, home), fallback)
        << "a file in the folder's place";

    SCOPED_TRACE("the state folder");
    const std::string none = (places / "no log" / "baza-tools").string();
    EXPECT_EQ(posixFolder(none, "", home), home + "/.local/state/baza-tools") << "unset";
    EXPECT_EQ(posixFolder(none, "state", home), home + "/.local/state/baza-tools") << "relative";
}

// For an account that may not write them, neither the folder nor its parent
// (where it would be made) is taken.
TEST(RunLogFolderTest, SystemFolderWithoutTheRightToWriteIsPassedOver) {
    Places places;
    const std::string home = (places / "home").string();
    const std::string state = (places / "state").string();
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::owner_exec |
                               fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec;
    fs::create_directories(places / "log" / "baza-tools");
    fs::create_directories(places / "locked log");
    fs::permissions(places / "log" / "baza-tools", readOnly);
    fs::permissions(places / "locked log", readOnly);
    EXPECT_EQ(chosenWithoutRights((places / "log" / "baza-tools").string(), state, home),
              state + "/baza-tools")
        << "the folder itself may not be written";
    EXPECT_EQ(chosenWithoutRights((places / "locked log" / "baza-tools").string(), state, home),
              state + "/baza-tools")
        << "missing, and its parent may not be written";
    // The same places with the right to write: the folder is taken.
    fs::permissions(places / "log" / "baza-tools", fs::perms::all);
    EXPECT_EQ(chosenWithoutRights((places / "log" / "baza-tools").string(), state, home),
              (places / "log" / "baza-tools").string());
}

// The monthly file of the program in the folder chosen.
TEST(RunLogFolderTest, DefaultFileIsTheMonthsFileInTheDefaultFolder) {
    const std::string month = thisMonth();
    const std::string file = defaultFile("tariffload");
    const std::string monthAfter = thisMonth();
    const fs::path path(file);
    // Either month, should it turn while the test runs.
    EXPECT_TRUE(path.filename() == "tariffload-" + month + ".log" ||
                path.filename() == "tariffload-" + monthAfter + ".log")
        << file;
    EXPECT_EQ(path.parent_path().string(), defaultFolder());
}

#endif
