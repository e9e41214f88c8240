// The option files that Connector/C reads on Linux when no file is named, in
// its order, as the settings check walks them.
#include <baza_data/connection_settings.h>
#include <baza_data/settings_lookup.h>
#include <scoped_environment.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace baza;

namespace {} // namespace

TEST(OptionFiles, StandardFilesAreConnectorCsInItsOrder) {
    struct Case {
        std::optional<std::string> mariadbHome, mysqlHome, home;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {std::nullopt,
         std::nullopt,
         "/home/op",
         {"/etc/my.cnf", "/etc/mysql/my.cnf", "/home/op/.my.cnf"}},
        {"/srv/site",
         "/srv/other",
         "/home/op",
         {"/etc/my.cnf", "/etc/mysql/my.cnf", "/srv/site/my.cnf", "/home/op/.my.cnf"}},
        {std::nullopt,
         "/srv/other",
         std::nullopt,
         {"/etc/my.cnf", "/etc/mysql/my.cnf", "/srv/other/my.cnf"}},
        // Set but empty, MARIADB_HOME still wins, and names the root.
        {"",
         "/srv/other",
         "/home/op",
         {"/etc/my.cnf", "/etc/mysql/my.cnf", "/my.cnf", "/home/op/.my.cnf"}},
    };
    for (const Case& c : cases) {
        test::ScopedEnvironment mariadb("MARIADB_HOME", c.mariadbHome);
        test::ScopedEnvironment mysql("MYSQL_HOME", c.mysqlHome);
        test::ScopedEnvironment home("HOME", c.home);
        EXPECT_EQ(standardOptionFiles(), c.files);
    }
}

// Where no settings file is found at all, the error says where it looked.
TEST(OptionFiles, NoSettingsFileNamesWhereItLooked) {
    char pattern[] = "/tmp/option-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::vector<std::string> candidates = {dir + "/my.cnf", dir + "/Поставки/.my.cnf"};
    ConnectionSettings standard;
    EXPECT_EQ(noSettingsFileNote(standard, candidates),
              "no settings file: looked in " + candidates[0] + ", " + candidates[1]);
    ConnectionSettings named;
    named.optionFile = dir + "/missing.cnf";
    EXPECT_EQ(noSettingsFileNote(named, candidates), "") << "a named file is checked on its own";
    mkdir((dir + "/Поставки").c_str(), 0700);
    FILE* f = std::fopen(candidates[1].c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(noSettingsFileNote(standard, candidates), "");
    std::remove(candidates[1].c_str());
    rmdir((dir + "/Поставки").c_str());
    rmdir(dir.c_str());
}
