// dbupgrade on servers and accounts set up otherwise than the scratch server's
// root: an account that cannot see `baza1`, one that lacks a right a probe
// needs, an init_connect that turns autocommit off, ONLY_FULL_GROUP_BY in the
// server's SQL mode, and a settings file that anyone may write.
#include "database_dump.h"
#include "program_fixture.h"

#include <fake_sign_in_server.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

using baza::Value;
using dbupgrade::test::Outcome;
using dbupgrade::test::Rows;

namespace {

constexpr const char* kUser = "upgrade_op";
constexpr const char* kPassword = "Op-Pass-7319";

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class ServerSetup : public dbupgrade::test::ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        admin.exec(std::string("DROP USER IF EXISTS '") + kUser + "'@'localhost'");
        admin.exec(std::string("CREATE USER '") + kUser + "'@'localhost' IDENTIFIED BY '" +
                   kPassword + "'");
        optionFile = *baza::test::accountSettings(kUser, kPassword).optionFile;
        globalMode = *admin.scalar("SELECT @@GLOBAL.sql_mode");
    }
    void TearDown() override {
        admin.exec("SET GLOBAL init_connect=''");
        admin.exec("SET GLOBAL sql_mode='" + globalMode + "'");
        admin.exec(std::string("DROP USER IF EXISTS '") + kUser + "'@'localhost'");
        std::remove(optionFile.c_str());
        ProgramTest::TearDown();
    }
    void grant(const std::string& rights) {
        admin.exec("GRANT " + rights + " TO '" + kUser + "'@'localhost'");
    }
    // dbupgrade as the account.
    Outcome asAccount(const std::vector<std::string>& options) {
        return dbupgrade(options, {{"BAZA_TOOLS_CONFIG", optionFile}});
    }

    std::string optionFile;
    std::string globalMode;
};

// Without a right on `baza1` the account does not see it; an upgrade would
// leave it unchanged and stamp the release.
TEST_F(ServerSetup, AccountThatCannotSeeEveryDatabaseIsRefused) {
    dbupgrade::test::loadInstallation(admin);
    grant("ALL ON baza.*");
    grant("ALL ON test.*");
    const auto before = dbupgrade::test::dumpInstallation(admin);
    for (const auto& [mode, exitCode] : {std::pair{"--run", 1}, std::pair{"--check", 2}}) {
        SCOPED_TRACE(mode);
        const Outcome o = asAccount({mode});
        EXPECT_EQ(o.exitCode, exitCode);
        EXPECT_EQ(o.out, "");
        EXPECT_TRUE(contains(o.err, "SHOW DATABASES")) << o.err;
        EXPECT_TRUE(contains(o.err, std::string("'") + kUser + "'@'localhost'")) << o.err;
    }
    EXPECT_EQ(dbupgrade::test::differences(dbupgrade::test::dumpInstallation(admin), before),
              std::vector<std::string>{});
    EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza.Norma"), Value("4"));

    // With the privilege the same account upgrades both databases.
    grant("ALL ON baza1.*");
    grant("SHOW DATABASES ON *.*");
    const Outcome run = asAccount({"--run"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(dbupgrade::test::lines(run.out).size(), 27u + 26u + 2u) << run.out;
    EXPECT_EQ(admin.rows("SELECT ver FROM test.ver"), (Rows{{"19.11.04"}}));
}

// Without the PROCESS privilege the account sees only its own sessions: the
// run says that it could not check for the open application and goes on.
TEST_F(ServerSetup, AccountWithoutProcessPrivilegeIsToldAndUpgrades) {
    dbupgrade::test::loadInstallation(admin);
    grant("ALL ON baza.*");
    grant("ALL ON baza1.*");
    grant("ALL ON test.*");
    grant("SHOW DATABASES ON *.*");
    baza::test::AdminDb unseen;
    unseen.exec("USE baza1");
    const Outcome run = asAccount({"--run"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.rfind(std::string("The account '") + kUser +
                                "'@'localhost' lacks the PROCESS privilege",
                            0),
              0u)
        << run.err;
    EXPECT_TRUE(contains(run.err, "could not be checked")) << run.err;
    EXPECT_EQ(admin.rows("SELECT ver FROM test.ver"), (Rows{{"19.11.04"}}));
}

// The firm names are rewritten through a temporary table: an account that may
// not create one in a database is refused before anything changes.
TEST_F(ServerSetup, AccountWithoutTemporaryTablesIsRefusedBeforeAnything) {
    dbupgrade::test::loadInstallation(admin);
    grant("ALL ON baza.*");
    grant("ALL ON test.*");
    grant("SHOW DATABASES, PROCESS ON *.*");
    for (const auto& row : admin.rows("SELECT table_name FROM information_schema.tables WHERE "
                                      "table_schema='baza1'"))
        grant("ALL ON `baza1`.`" + *row[0] + "`");
    grant("CREATE, CREATE VIEW ON baza1.*");
    const auto before = dbupgrade::test::dumpInstallation(admin);
    const Outcome run = asAccount({"--run"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("The account '") + kUser +
                           "'@'localhost' may not create temporary tables in baza1, which this "
                           "program needs for its work. It needs the CREATE TEMPORARY TABLES "
                           "privilege (GRANT CREATE TEMPORARY TABLES ON baza1.* TO '" +
                           kUser + "'@'localhost').\n");
    EXPECT_EQ(dbupgrade::test::differences(dbupgrade::test::dumpInstallation(admin), before),
              std::vector<std::string>{});
    EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza.Norma"), Value("4"));

    grant("CREATE TEMPORARY TABLES ON baza1.*");
    const Outcome granted = asAccount({"--run"});
    EXPECT_EQ(granted.exitCode, 0) << granted.err;
    EXPECT_EQ(admin.rows("SELECT ver FROM test.ver"), (Rows{{"19.11.04"}}));
}

// A step refused by the server names the database, the step and its component.
TEST_F(ServerSetup, RefusedStepSaysWhere) {
    dbupgrade::test::loadInstallation(admin);
    grant("ALL ON baza.*");
    grant("ALL ON test.*");
    grant("SHOW DATABASES, PROCESS ON *.*");
    // Everything on `baza1` but altering `sbroj`.
    for (const auto& row : admin.rows("SELECT table_name FROM information_schema.tables WHERE "
                                      "table_schema='baza1'"))
        grant((*row[0] == "sbroj" ? std::string("SELECT, INSERT, UPDATE, DELETE") : "ALL") +
              " ON `baza1`.`" + *row[0] + "`");
    grant("CREATE, CREATE VIEW, CREATE TEMPORARY TABLES ON baza1.*");
    const Outcome run = asAccount({"--run"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, std::string("baza1, step 16 (AlterSbroj1): ALTER command denied to user '") +
                           kUser + "'@'localhost' for table `baza1`.`sbroj`.\n");
    EXPECT_EQ(admin.rows("SELECT ver FROM test.ver"), (Rows{{"19.10.01"}}));
}

// A probe refused for a missing right is no "missing change": --check ends
// with the server's message and 2 instead of reporting the step as pending.
TEST_F(ServerSetup, CheckEndsWithTwoOnAProbeErrorOtherThanAMissingTable) {
    dbupgrade::test::loadInstallation(admin);
    grant("SHOW DATABASES ON *.*");
    grant("ALL ON baza1.*");
    grant("ALL ON test.*");
    // Every table of `baza` but `ci`, which the probe ci1014 reads.
    for (const auto& row : admin.rows("SELECT table_name FROM information_schema.tables WHERE "
                                      "table_schema='baza' AND table_name<>'ci'"))
        grant("ALL ON `baza`.`" + *row[0] + "`");
    const Outcome check = asAccount({"--check"});
    EXPECT_EQ(check.exitCode, 2);
    EXPECT_EQ(check.out, "");
    EXPECT_EQ(check.err.rfind("SELECT command denied to user", 0), 0u) << check.err;
    EXPECT_TRUE(contains(check.err, "`ci`")) << check.err;

    // A missing table still counts as pending (with the right on the whole
    // database: otherwise the server hides whether the table exists).
    grant("ALL ON baza.*");
    admin.exec("DROP TABLE baza.ci");
    const Outcome missing = asAccount({"--check"});
    EXPECT_EQ(missing.exitCode, 1) << missing.err;
    EXPECT_TRUE(contains(missing.out, "baza\t6\tpending\tci1014\tci\n")) << missing.out;
}

// A hosting server's init_connect turns autocommit off for every account
// without SUPER; with `ver` in InnoDB the stamp must still be there afterwards.
TEST_F(ServerSetup, StampStaysWhenInitConnectTurnsAutocommitOff) {
    dbupgrade::test::loadInstallation(admin);
    admin.exec("ALTER TABLE test.ver ENGINE=InnoDB");
    admin.exec("ALTER TABLE baza.lica ENGINE=InnoDB");
    grant("ALL ON baza.*");
    grant("ALL ON baza1.*");
    grant("ALL ON test.*");
    grant("SHOW DATABASES, PROCESS ON *.*");
    admin.exec("SET GLOBAL init_connect='SET autocommit=0'");
    // The account's plain sessions do start with autocommit off.
    {
        FILE* client =
            popen(("mariadb --defaults-file=" + optionFile + " -N -B -e 'SELECT @@autocommit' 2>&1")
                      .c_str(),
                  "r");
        ASSERT_NE(client, nullptr);
        char buffer[64] = {};
        const size_t n = fread(buffer, 1, sizeof buffer - 1, client);
        pclose(client);
        EXPECT_EQ(std::string(buffer, n), "0\n");
    }
    const Outcome run = asAccount({"--run"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(admin.rows("SELECT ver FROM test.ver"), (Rows{{"19.11.04"}}));
    EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM information_schema.columns WHERE "
                           "table_schema='baza1' AND table_name='lica' AND "
                           "column_name='potpisnik'"),
              Value("1"));
}

// ONLY_FULL_GROUP_BY, the MySQL 5.7/8.0 default, rejects the release's view;
// the upgrade leaves it out of its sessions and ends as on a default server.
TEST_F(ServerSetup, OnlyFullGroupByServerUpgradesAsADefaultOne) {
    dbupgrade::test::loadInstallation(admin);
    const Outcome plain = dbupgrade({"--run"});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    const auto clean = dbupgrade::test::dumpInstallation(admin);

    dbupgrade::test::loadInstallation(admin);
    admin.exec("SET GLOBAL sql_mode=CONCAT(@@GLOBAL.sql_mode, ',ONLY_FULL_GROUP_BY')");
    {
        // A session in the server's mode cannot create the view.
        baza::test::AdminDb session;
        session.exec("USE baza");
        try {
            session.exec(baza::joinLines(dbupgrade::entry("CreateFakUslugi").lines));
            ADD_FAILURE() << "the view was created under ONLY_FULL_GROUP_BY";
        } catch (const std::exception& e) {
            EXPECT_TRUE(contains(e.what(), "isn't in GROUP BY")) << e.what();
        }
    }
    const Outcome run = dbupgrade({"--run"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(dbupgrade::test::differences(dbupgrade::test::dumpInstallation(admin), clean),
              std::vector<std::string>{});
}

// A settings file that anyone may write is refused by both modes before
// anything connects, naming the file and why.
TEST_F(ServerSetup, SettingsFileWritableByAnyoneIsRefused) {
    dbupgrade::test::loadInstallation(admin);
    const auto before = dbupgrade::test::dumpInstallation(admin);
    const std::string file = (temp / "open.cnf").string();
    dbupgrade::test::writeOptionFile(file, {});
    ASSERT_EQ(chmod(file.c_str(), 0666), 0);
    for (const auto& [mode, exitCode] : {std::pair{"--run", 1}, std::pair{"--check", 2}}) {
        SCOPED_TRACE(mode);
        const Outcome o = dbupgrade({mode}, {{"BAZA_TOOLS_CONFIG", file}});
        EXPECT_EQ(o.exitCode, exitCode);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err.rfind("The settings file '" + file + "' may be written by anyone", 0), 0u)
            << o.err;
        EXPECT_TRUE(std::filesystem::exists(stagedFile())) << "nothing was replaced";
    }
    EXPECT_EQ(dbupgrade::test::differences(dbupgrade::test::dumpInstallation(admin), before),
              std::vector<std::string>{});
    // The same file readable by its owner alone is taken.
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    EXPECT_EQ(dbupgrade({"--check"}, {{"BAZA_TOOLS_CONFIG", file}}).exitCode, 1);
}

// The real program, before anything connects or is replaced: an included file
// that anyone may write, plugin settings that point elsewhere, and a server
// on loopback that asks for the password in clear.
TEST_F(ServerSetup, UntrustedSettingsAndAClearTextServerAreRefused) {
    dbupgrade::test::loadInstallation(admin);
    const std::string top = (temp / "top.cnf").string();
    const std::string open = (temp / "open.cnf").string();
    baza::test::FakeSignInServer fake("mysql_native_password", "mysql_clear_password");
    struct Case {
        const char* name;
        std::map<std::string, std::optional<std::string>> changes;
        std::string appended;             // lines after the scratch server's
        std::vector<std::string> refusal; // parts of the error
    };
    const std::vector<Case> cases = {
        {"an included file anyone may write",
         {},
         "!include " + open + "\n",
         {"The settings file '" + open + "' may be written by anyone",
          "included by '" + top + "'"}},
        {"a plugin folder of the attacker's",
         {},
         "plugin-dir=" + temp.path().string() + "\n",
         {"The settings file '" + top + "' sets plugin-dir=" + temp.path().string()}},
        {"a plugin of the attacker's",
         {},
         "default-auth=evil\n",
         {"The settings file '" + top + "' sets default-auth=evil"}},
        {"a server asking for the password in clear",
         {{"host", "127.0.0.1"}, {"port", std::to_string(fake.port())}, {"socket", std::nullopt}},
         "",
         {"The server asked for the sign-in plugin 'mysql_clear_password'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dbupgrade::test::writeOptionFile(top, c.changes);
        std::ofstream(top, std::ios::app) << c.appended;
        ASSERT_EQ(chmod(top.c_str(), 0600), 0);
        std::ofstream(open) << "[client]\n";
        ASSERT_EQ(chmod(open.c_str(), 0666), 0);
        const Outcome o = dbupgrade({"--check"}, {{"BAZA_TOOLS_CONFIG", top}});
        EXPECT_NE(o.exitCode, 0);
        for (const std::string& part : c.refusal)
            EXPECT_TRUE(contains(o.err, part)) << part << "\n" << o.err;
        EXPECT_TRUE(std::filesystem::exists(stagedFile())) << "nothing was replaced";
    }
    const std::string password = [] {
        std::ifstream in(*baza::test::scratchSettings().optionFile);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("password=", 0) == 0)
                return line.substr(9);
        return std::string();
    }();
    ASSERT_NE(password, "");
    EXPECT_TRUE(fake.greeted());
    EXPECT_EQ(fake.received().find(password), std::string::npos) << "the password reached it";
}

} // namespace
