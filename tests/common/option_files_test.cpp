// The option files that Connector/C reads on Linux when no file is named, in
// its order, as the settings check walks them.
#include <connection_settings.h>
#include <scoped_environment.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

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
