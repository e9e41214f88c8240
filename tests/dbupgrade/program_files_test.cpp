// The staged main program file put in place of the old one.
#include "test_files.h"

#include <program_files.h>

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

using dbupgrade::test::contents;

namespace {

// A non-empty prefix wins over the home folder. An unset or an empty one falls back to `.wine` in
// the home folder, so "" with /root gives /root/.wine/drive_c. Both values are passed in as
// arguments, so these cases leave the process environment alone.
TEST(ProgramFilePaths, DriveCIsTheWinePrefixDrive) {
    struct Case {
        std::optional<std::string> winePrefix, home;
        std::string main, staged;
    };
    const std::vector<Case> cases = {
        {"/opt/wine", "/home/ana", "/opt/wine/drive_c/Orvena II/orvenaII.exe",
         "/opt/wine/drive_c/Orvena II/orvenaII._"},
        {std::nullopt, "/home/ana", "/home/ana/.wine/drive_c/Orvena II/orvenaII.exe",
         "/home/ana/.wine/drive_c/Orvena II/orvenaII._"},
        {"", "/root", "/root/.wine/drive_c/Orvena II/orvenaII.exe",
         "/root/.wine/drive_c/Orvena II/orvenaII._"},
    };
    for (const Case& c : cases) {
        const fs::path drive = dbupgrade::driveC(c.winePrefix, c.home);
        EXPECT_EQ(dbupgrade::localPath(dbupgrade::kMainProgramFile, drive), fs::path(c.main));
        EXPECT_EQ(dbupgrade::localPath(dbupgrade::kStagedProgramFile, drive), fs::path(c.staged));
    }
}

TEST(ProgramFilePaths, StandardFilesFollowWinePrefix) {
    const char* old = std::getenv("WINEPREFIX");
    // Copied into a string before setenv runs, because the pointer from getenv may no longer hold
    // the old value after the variable is changed.
    std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("WINEPREFIX", "/srv/prefix", 1);
    const auto files = dbupgrade::ProgramFiles::standard();
    // EXPECT rather than ASSERT: a failed comparison must not leave the test before the variable
    // is put back.
    EXPECT_EQ(files.main, fs::path("/srv/prefix/drive_c/Orvena II/orvenaII.exe"));
    EXPECT_EQ(files.staged, fs::path("/srv/prefix/drive_c/Orvena II/orvenaII._"));
    // Unset and empty are different states of the environment, so a variable that was not there is
    // removed again instead of being set to "".
    if (saved)
        setenv("WINEPREFIX", saved->c_str(), 1);
    else
        unsetenv("WINEPREFIX");
}

void write(const fs::path& path, const std::string& text) {
    // The stream is a temporary that is closed at the end of this statement, so the text is in the
    // file before the caller goes on. Opening it also cuts off what an existing file held.
    std::ofstream(path, std::ios::binary) << text;
}

// Each test gets its own fixture object and with it its own folder. SetUp makes only the
// application's folder and the two paths; the files themselves are written by the tests, since
// whether they exist is part of what is tested.
class ProgramFileSwap : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(dir / "Orvena II");
        files = {dir / "Orvena II" / "orvenaII.exe", dir / "Orvena II" / "orvenaII._"};
    }
    void TearDown() override {
        // Runs before `dir` is destroyed. A test may have taken the write right from this folder,
        // and without it the files inside could not be deleted by an ordinary user.
        fs::permissions(dir / "Orvena II", fs::perms::owner_all, fs::perm_options::add);
    }
    dbupgrade::test::TempFolder dir{"dbupgrade-files"};
    dbupgrade::ProgramFiles files;
};

// What the check says about the two files, and what the move makes of them.
std::string checked(const dbupgrade::ProgramFiles& files) {
    // Only a ProgramFileError becomes text to compare; another exception leaves the helper and
    // fails the test.
    try {
        return dbupgrade::checkStagedProgram(files) == dbupgrade::StagedProgram::Ready
                   ? "ready"
                   : "missing";
    } catch (const dbupgrade::ProgramFileError& e) {
        return std::string("refused: ") + e.what();
    }
}

std::string moved(const dbupgrade::ProgramFiles& files) {
    try {
        // The move is called without the check before it, so a test can also try it on files that
        // the check has refused.
        dbupgrade::activateStagedProgram(files);
        return "moved";
    } catch (const dbupgrade::ProgramFileError& e) {
        return std::string("failed: ") + e.what();
    }
}

TEST_F(ProgramFileSwap, StagedFileTakesThePlaceOfTheMainFile) {
    struct Case {
        const char* name;
        // nullopt means that the file does not exist, in the state set up here as well as in the
        // state expected afterwards.
        std::optional<std::string> main, staged;
        std::string check;
        std::optional<std::string> mainAfter, stagedAfter;
    };
    const std::vector<Case> cases = {
        {"both present", "MZ old program", "MZ new program", "ready", "MZ new program",
         std::nullopt},
        {"only the staged file", std::nullopt, "MZ new program", "ready", "MZ new program",
         std::nullopt},
        {"staged file missing (second start)", "MZ installed program", std::nullopt, "missing",
         "MZ installed program", std::nullopt},
        {"neither", std::nullopt, std::nullopt, "missing", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rounds share one folder. Without the removal, "only the staged file" would still
        // find the main file left by the round before. Removing a file that is not there is no
        // error.
        fs::remove(files.main);
        fs::remove(files.staged);
        if (c.main)
            write(files.main, *c.main);
        if (c.staged)
            write(files.staged, *c.staged);
        EXPECT_EQ(checked(files), c.check);
        EXPECT_EQ(contents(files.main), c.main) << "the check changes nothing";
        EXPECT_EQ(contents(files.staged), c.staged) << "the check changes nothing";
        // Without a staged file no move is tried, and the expected state afterwards is the one set
        // up.
        if (c.check == "ready") {
            EXPECT_EQ(moved(files), "moved");
        }
        EXPECT_EQ(contents(files.main), c.mainAfter);
        EXPECT_EQ(contents(files.staged), c.stagedAfter);
    }
}

// A staged file that is not a whole Windows program (a copy that failed, or
// the wrong file) is refused, named, and both files stay as they are.
TEST_F(ProgramFileSwap, CutOffOrForeignStagedFileIsRefused) {
    struct Case {
        const char* name;
        std::string staged;
        // The text that follows the staged file's path in the message, which is why it begins with
        // the closing quote. It may stop early, as only the start of the message is compared.
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"empty", "", "' is empty: it is not a whole copy of the new main program"},
        {"one byte of a program", "M", "' does not start as a Windows program (\"MZ\")"},
        {"a zip archive", "PK\x03\x04 orvenaII.exe", "' does not start as a Windows program"},
        {"text", "release 19.11.04", "' does not start as a Windows program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(files.main, "MZ old program");
        write(files.staged, c.staged);
        const std::string said = checked(files);
        // rfind with position 0 can match only at the start of the text, so the result is 0 when
        // `said` begins with this text and npos otherwise.
        EXPECT_EQ(said.rfind("refused: The staged main program file '" + files.staged.string() +
                                 c.reason,
                             0),
                  0u)
            << said;
        EXPECT_NE(said.find("'" + files.main.string() + "'"), std::string::npos) << said;
        EXPECT_NE(said.find("Nothing was changed."), std::string::npos) << said;
        EXPECT_EQ(contents(files.main), "MZ old program");
        EXPECT_EQ(contents(files.staged), c.staged);
    }
}

// A folder the program may not change: the check refuses, naming the main file
// and the reason, and a move tried all the same fails with the system's reason;
// both files stay as they were. Root ignores folder permissions, so as root
// this runs in a child that has given up root.
TEST_F(ProgramFileSwap, UnwritableFolderIsRefusedAndLeavesBothFiles) {
    write(files.main, "MZ old program");
    write(files.staged, "MZ new program");
    // Replaces the folder's rights with read and enter for everyone. Renaming needs the write
    // right on the folder, not on the files, and the staged file stays readable, so the check gets
    // as far as the folder.
    fs::permissions(dir / "Orvena II", fs::perms::owner_read | fs::perms::owner_exec |
                                           fs::perms::group_read | fs::perms::group_exec |
                                           fs::perms::others_read | fs::perms::others_exec);
    // The child without root must be able to pass through the outer folder. Otherwise it would
    // fail there and not at the folder under test.
    fs::permissions(dir.path(), fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::add);
    const std::string refusal = "refused: The main program file '" + files.main.string() +
                                "' cannot be replaced by '" + files.staged.string() +
                                "': its folder cannot be changed: Permission denied. Close";
    const std::string failure = "failed: The main program file '" + files.main.string() +
                                "' could not be replaced by '" + files.staged.string() +
                                "': Permission denied. Both files are as they were.";
    // Bit 0: the check refused as it should; bit 1: the move failed as it should.
    auto outcome = [&] {
        // A single | runs both calls, whatever the first one gives. Their order is not fixed,
        // which does not matter as long as neither changes a file.
        return (checked(files).rfind(refusal, 0) == 0 ? 1 : 0) | (moved(files) == failure ? 2 : 0);
    };
    int result;
    if (geteuid() == 0) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Groups go first and the user last: once the user is changed, the process may no
            // longer change its groups. Exit code 8 lies outside the 0 to 3 that `outcome` can
            // give.
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
                _exit(8);
            // A failed expectation in the child would not reach the parent's test result, so the
            // outcome travels as the exit code. _exit also skips destructors and exit handlers, so
            // the child does not clean up the fixture that the parent still uses.
            _exit(outcome());
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 8) << "could not give up root";
        result = WEXITSTATUS(status);
    } else {
        result = outcome();
    }
    // 3 is 1 | 2, both parts as expected; 1 would mean that only the check was right, 2 only the
    // move.
    EXPECT_EQ(result, 3);
    EXPECT_EQ(contents(files.main), std::optional<std::string>("MZ old program"));
    EXPECT_EQ(contents(files.staged), std::optional<std::string>("MZ new program"));
}

// A main file that rename cannot replace (here: a folder of that name) is
// refused by the check, and a move fails; both stay as they were.
TEST_F(ProgramFileSwap, UnreplaceableMainFileIsRefusedAndLeavesBoth) {
    // Makes the main file's path a folder with another folder in it, whose survival shows at the
    // end that nothing was replaced or emptied.
    fs::create_directories(files.main / "inside");
    write(files.staged, "MZ new program");
    const std::string said = checked(files);
    EXPECT_EQ(said, "refused: The main program file '" + files.main.string() +
                        "' cannot be replaced by '" + files.staged.string() +
                        "': it is a folder. Close the main application on this PC (and any "
                        "program that holds the file) and start the upgrade again. Nothing was "
                        "changed.");
    // The check describes the obstacle in its own words, while the move passes on the system's
    // error text for a rename onto a folder.
    EXPECT_EQ(moved(files).rfind("failed: The main program file '" + files.main.string() +
                                     "' could not be replaced by '" + files.staged.string() +
                                     "': Is a directory.",
                                 0),
              0u);
    EXPECT_TRUE(fs::is_directory(files.main / "inside"));
    EXPECT_EQ(contents(files.staged), std::optional<std::string>("MZ new program"));
}

// A missing folder of the main application is said, not passed over.
TEST_F(ProgramFileSwap, MissingFolderIsSaid) {
    EXPECT_EQ(dbupgrade::missingFolderNotice(files), std::nullopt);
    const dbupgrade::ProgramFiles elsewhere = {dir / "Nowhere" / "orvenaII.exe",
                                               dir / "Nowhere" / "orvenaII._"};
    // The check gives the same answer here as for an existing folder without a staged file; only
    // the notice tells the two apart.
    EXPECT_EQ(checked(elsewhere), "missing");
    EXPECT_EQ(dbupgrade::missingFolderNotice(elsewhere),
              "The main application's folder '" + (dir / "Nowhere").string() +
                  "' does not exist, so no main program file was replaced. The upgrade goes on.");
}

} // namespace
