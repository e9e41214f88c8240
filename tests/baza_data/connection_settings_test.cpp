// The settings file named by BAZA_TOOLS_CONFIG: it must be there and readable,
// otherwise the error names it and nothing connects.
#include <baza_data/connection.h>
#include <baza_data/connection_settings.h>
#include <baza_data/db_error.h>
#include <scoped_environment.h>
#include <test_db.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace baza;

namespace {

class SettingsFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "baza-settings-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        fs::permissions(dir, fs::perms::others_read | fs::perms::others_exec,
                        fs::perm_options::add);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
};

// The error of fromEnvironment() with BAZA_TOOLS_CONFIG=path, or "" when it
// gives settings naming that file. As root, in a child that has given up root,
// since root reads any file whatever its mode.
std::string settingsError(const std::string& path, bool asOtherUser) {
    test::ScopedEnvironment config("BAZA_TOOLS_CONFIG", path);
    auto attempt = [&]() -> std::string {
        try {
            const ConnectionSettings s = ConnectionSettings::fromEnvironment();
            return s.optionFile == path ? "" : "settings name another file";
        } catch (const DbError& e) {
            return e.what();
        }
    };
    if (!asOtherUser || geteuid() != 0)
        return attempt();
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
            _exit(3);
        const std::string message = attempt();
        if (write(pipeFds[1], message.data(), message.size()) < 0)
            _exit(4);
        _exit(0);
    }
    close(pipeFds[1]);
    std::string message;
    char buffer[512];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child failed";
    return message;
}

} // namespace

TEST_F(SettingsFileTest, NamedFileMustExistAndBeReadable) {
    std::ofstream(dir / "good.cnf") << "[client]\nuser=root\n";
    std::ofstream(dir / "locked.cnf") << "[client]\nuser=root\n";
    fs::permissions(dir / "locked.cnf", fs::perms::none);
    fs::create_directory(dir / "folder.cnf");
    struct Case {
        fs::path path;
        bool asOtherUser;
        const char* reason; // nullptr: accepted
    };
    const Case cases[] = {
        {dir / "good.cnf", false, nullptr},
        {dir / "good.cnf", true, nullptr},
        {dir / "missing.cnf", false, "No such file or directory"},
        {dir / "folder.cnf", false, "Is a directory"},
        {dir / "locked.cnf", true, "Permission denied"},
        {dir / "good.cnf" / "below", false, "Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        const std::string error = settingsError(c.path.string(), c.asOtherUser);
        if (!c.reason) {
            EXPECT_EQ(error, "");
            continue;
        }
        EXPECT_EQ(error, "Cannot read the settings file '" + c.path.string() +
                             "' named by BAZA_TOOLS_CONFIG: " + c.reason);
    }
}

TEST_F(SettingsFileTest, UnsetOrEmptyVariableMeansTheStandardFiles) {
    for (const std::optional<std::string>& value : {std::optional<std::string>(), {""}}) {
        test::ScopedEnvironment config("BAZA_TOOLS_CONFIG", value);
        EXPECT_FALSE(ConnectionSettings::fromEnvironment().optionFile.has_value());
    }
}

// The standard option files here (a ~/.my.cnf) reach the scratch server; a
// named file that is missing must not fall back to them.
TEST_F(SettingsFileTest, MissingFileConnectsNowhereEvenWhenTheStandardFilesWould) {
    // A home in the scratch server's private folder: its ~/.my.cnf carries the password.
    const fs::path home = test::privatePath("home");
    fs::create_directories(home);
    fs::copy_file(*test::scratchSettings().optionFile, home / ".my.cnf",
                  fs::copy_options::overwrite_existing);
    test::ScopedEnvironment homeVariable("HOME", home.string());
    ConnectionSettings standard;
    Connection fallback("MyConnection1", "mysql", SqlMode::Strict, standard);
    ASSERT_NO_THROW(fallback.connect()) << "the standard files reach the scratch server";

    ConnectionSettings named;
    named.optionFile = (dir / "missing.cnf").string();
    Connection c("MyConnection1", "mysql", SqlMode::Strict, named);
    try {
        c.connect();
        ADD_FAILURE() << "connected";
    } catch (const DbError& e) {
        EXPECT_NE(std::string(e.what()).find("'" + *named.optionFile + "'"), std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(c.isConnected());
}

// A settings file that anyone may write is refused, whether it is named
// directly or through a link: what counts is the file that would be read.
// A link itself (whose own mode lets anyone write) to a file of its owner's
// alone is taken.
TEST_F(SettingsFileTest, AFileAnyoneMayWriteIsRefusedThroughALinkToo) {
    std::ofstream(dir / "open.cnf") << "[client]\nuser=root\n";
    fs::permissions(dir / "open.cnf", fs::perms::owner_read | fs::perms::owner_write |
                                          fs::perms::others_read | fs::perms::others_write);
    std::ofstream(dir / "own.cnf") << "[client]\nuser=root\n";
    fs::permissions(dir / "own.cnf", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(dir / "open.cnf", dir / "to-open.cnf");
    fs::create_symlink(dir / "to-open.cnf", dir / "to-to-open.cnf");
    fs::create_symlink(dir / "own.cnf", dir / "to-own.cnf");
    const struct {
        fs::path named;
        fs::path refused; // empty: accepted
    } cases[] = {
        {dir / "open.cnf", dir / "open.cnf"},
        {dir / "to-open.cnf", dir / "to-open.cnf"},
        {dir / "to-to-open.cnf", dir / "to-to-open.cnf"},
        {dir / "own.cnf", {}},
        {dir / "to-own.cnf", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named.string());
        const std::string error = settingsError(c.named.string(), false);
        if (c.refused.empty()) {
            EXPECT_EQ(error, "");
            continue;
        }
        EXPECT_EQ(error.rfind("The settings file '" + c.refused.string() +
                                  "' may be written by anyone (mode 0606)",
                              0),
                  0u)
            << error;
    }
}

// With no file named, the standard option files that Connector/C would read
// are checked all the same: one that anyone may write in the home folder or
// in the folder of MARIADB_HOME is refused, naming it; kept to its owner it
// is taken.
TEST_F(SettingsFileTest, WithoutANamedFileTheStandardFilesAreChecked) {
    fs::create_directory(dir / "home");
    fs::create_directory(dir / "site");
    const fs::path inHome = dir / "home" / ".my.cnf";
    const fs::path inSite = dir / "site" / "my.cnf";
    test::ScopedEnvironment config("BAZA_TOOLS_CONFIG", std::nullopt);
    test::ScopedEnvironment home("HOME", (dir / "home").string());
    test::ScopedEnvironment mariadbHome("MARIADB_HOME", (dir / "site").string());
    test::ScopedEnvironment mysqlHome("MYSQL_HOME", std::nullopt);
    const auto error = [] {
        try {
            ConnectionSettings::fromEnvironment();
            return std::string();
        } catch (const DbError& e) {
            return std::string(e.what());
        }
    };
    const fs::perms own = fs::perms::owner_read | fs::perms::owner_write;
    const fs::perms open = own | fs::perms::others_write;
    for (const fs::path& file : {inHome, inSite}) {
        SCOPED_TRACE(file.string());
        fs::remove(inHome);
        fs::remove(inSite);
        std::ofstream(file) << "[client]\nuser=root\n";
        fs::permissions(file, open);
        EXPECT_EQ(
            error().rfind("The settings file '" + file.string() + "' may be written by anyone", 0),
            0u)
            << error();
        fs::permissions(file, own);
        EXPECT_EQ(error(), "");
    }
}
