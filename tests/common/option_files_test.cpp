// The option files that Connector/C reads on Linux when no file is named, in
// its order, as the settings check walks them.
#include <connection_settings.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace baza;

namespace {

class EnvironmentVariable {
  public:
    EnvironmentVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        set(value);
    }
    ~EnvironmentVariable() { set(old_); }

  private:
    void set(const std::optional<std::string>& value) {
        if (value)
            setenv(name_, value->c_str(), 1);
        else
            unsetenv(name_);
    }
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace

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
        EnvironmentVariable mariadb("MARIADB_HOME", c.mariadbHome);
        EnvironmentVariable mysql("MYSQL_HOME", c.mysqlHome);
        EnvironmentVariable home("HOME", c.home);
        EXPECT_EQ(standardOptionFiles(), c.files);
    }
}
