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
    std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("WINEPREFIX", "/srv/prefix", 1);
    const auto files = dbupgrade::ProgramFiles::standard();
    EXPECT_EQ(files.main, fs::path("/srv/prefix/drive_c/Orvena II/orvenaII.exe"));
    EXPECT_EQ(files.staged, fs::path("/srv/prefix/drive_c/Orvena II/orvenaII._"));
    if (saved)
        setenv("WINEPREFIX", saved->c_str(), 1);
    else
        unsetenv("WINEPREFIX");
}

void write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class ProgramFileSwap : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(dir / "Orvena II");
        files = {dir / "Orvena II" / "orvenaII.exe", dir / "Orvena II" / "orvenaII._"};
    }
    void TearDown() override {
        fs::permissions(dir / "Orvena II", fs::perms::owner_all, fs::perm_options::add);
    }
    dbupgrade::test::TempFolder dir{"dbupgrade-files"};
    dbupgrade::ProgramFiles files;
};

TEST_F(ProgramFileSwap, StagedFileTakesThePlaceOfTheMainFile) {
    struct Case {
        const char* name;
        std::optional<std::string> main, staged;
        bool replaced;
        std::optional<std::string> mainAfter, stagedAfter;
    };
    const std::vector<Case> cases = {
        {"both present", "old program", "new program", true, "new program", std::nullopt},
        {"only the staged file", std::nullopt, "new program", true, "new program", std::nullopt},
        {"staged file missing (second start)", "installed program", std::nullopt, false,
         "installed program", std::nullopt},
        {"neither", std::nullopt, std::nullopt, false, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(files.main);
        fs::remove(files.staged);
        if (c.main)
            write(files.main, *c.main);
        if (c.staged)
            write(files.staged, *c.staged);
        EXPECT_EQ(dbupgrade::activateStagedProgram(files), c.replaced);
        EXPECT_EQ(contents(files.main), c.mainAfter);
        EXPECT_EQ(contents(files.staged), c.stagedAfter);
    }
}

// A folder the program may not change: both files stay as they were. Root
// ignores folder permissions, so as root the swap runs in a child that has
// given up root.
TEST_F(ProgramFileSwap, UnwritableFolderLeavesBothFiles) {
    write(files.main, "old program");
    write(files.staged, "new program");
    fs::permissions(dir / "Orvena II", fs::perms::owner_read | fs::perms::owner_exec |
                                           fs::perms::group_read | fs::perms::group_exec |
                                           fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(dir.path(), fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::add);
    int replaced;
    if (geteuid() == 0) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
                _exit(3);
            _exit(dbupgrade::activateStagedProgram(files) ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 3) << "could not give up root";
        replaced = WEXITSTATUS(status);
    } else {
        replaced = dbupgrade::activateStagedProgram(files) ? 1 : 0;
    }
    EXPECT_EQ(replaced, 0);
    EXPECT_EQ(contents(files.main), std::optional<std::string>("old program"));
    EXPECT_EQ(contents(files.staged), std::optional<std::string>("new program"));
}

// The main file held in a way that rename cannot replace (here: a folder of
// that name) leaves both as they were.
TEST_F(ProgramFileSwap, UnreplaceableMainFileLeavesBoth) {
    fs::create_directories(files.main / "inside");
    write(files.staged, "new program");
    EXPECT_FALSE(dbupgrade::activateStagedProgram(files));
    EXPECT_TRUE(fs::is_directory(files.main / "inside"));
    EXPECT_EQ(contents(files.staged), std::optional<std::string>("new program"));
}

} // namespace
