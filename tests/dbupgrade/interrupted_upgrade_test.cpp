// An upgrade cut off inside a step that makes several changes is finished by
// the next run. The cut is an account that lacks the right for one statement;
// once the right is granted, the next run must end as a clean upgrade does.
#include "database_dump.h"
#include "installation.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using baza::Value;
using baza::test::AdminDb;
using dbupgrade::test::Baza1;
using dbupgrade::test::Rows;

namespace {

const std::string kAccount = "'dbupgrade_cut'@'localhost'";
const std::string kPassword = "Cut0ff-Upgrade-Test";

// Tables that the release creates; the account's rights to them are granted
// before they exist.
const std::vector<std::string> kNewTables = {"operacii", "operaciinalozi", "naloziopis"};

struct Cut {
    std::string db;
    std::string statement;
    std::string privilege; // withheld on `table` for the first run
    std::string table;
};

const std::vector<Cut> kCuts = [] {
    std::vector<Cut> cuts;
    for (const std::string db : {"baza", "baza1"}) {
        const std::string twin = db == "baza1" ? "1" : "";
        cuts.push_back({db, "alterupravitel", "ALTER", "korisnik"});
        cuts.push_back({db, "alterol", "ALTER", "lica"});
        cuts.push_back({db, "cmdOperacii" + twin, "CREATE", "operacii"});
        cuts.push_back({db, "cmdOperaciiNalozi" + twin, "CREATE", "operaciinalozi"});
        cuts.push_back({db, "cmdNaloziOpis" + twin, "CREATE", "naloziopis"});
        cuts.push_back({db, "InsertOperacii" + twin, "INSERT", "operacii"});
    }
    return cuts;
}();

class InterruptedUpgrade : public ::testing::Test {
  protected:
    void SetUp() override {
        // The scratch server's option file with the account in place of root.
        optionFile = baza::test::privatePath("dbupgrade-cut.cnf");
        dbupgrade::test::writeOptionFile(optionFile,
                                         {{"user", "dbupgrade_cut"}, {"password", kPassword}});
        account.optionFile = optionFile;
    }
    void TearDown() override {
        admin.exec("DROP USER IF EXISTS " + kAccount);
        std::remove(optionFile.c_str());
        dbupgrade::test::dropInstallation(admin);
    }

    // Everything the upgrade needs, less `withheld` (may be empty). ALTER TABLE
    // needs ALTER, CREATE and INSERT on its table, so those three go table by table.
    void createAccount(const Cut* withheld) {
        admin.exec("DROP USER IF EXISTS " + kAccount);
        admin.exec("CREATE USER " + kAccount + " IDENTIFIED BY '" + kPassword + "'");
        admin.exec("GRANT SELECT, UPDATE, INSERT ON test.* TO " + kAccount);
        for (const char* db : {"baza", "baza1"}) {
            admin.exec(std::string("GRANT SELECT, UPDATE, DELETE, DROP, INDEX, CREATE VIEW, SHOW "
                                   "VIEW, CREATE TEMPORARY TABLES ON `") +
                       db + "`.* TO " + kAccount);
            std::vector<std::string> tables = kNewTables;
            for (auto& row :
                 admin.rows(std::string("SELECT table_name FROM information_schema.tables WHERE "
                                        "table_schema='") +
                            db + "' AND table_type='BASE TABLE'"))
                tables.push_back(*row[0]);
            for (const std::string& table : tables) {
                std::string rights;
                for (const std::string right : {"ALTER", "CREATE", "INSERT"})
                    if (!(withheld && withheld->db == db && withheld->table == table &&
                          withheld->privilege == right))
                        rights += (rights.empty() ? "" : ", ") + right;
                // A right on a table not yet there can be granted only with CREATE.
                const bool exists = !admin
                                         .rows(std::string("SELECT 1 FROM information_schema."
                                                           "tables WHERE table_schema='") +
                                               db + "' AND table_name='" + table + "'")
                                         .empty();
                if (exists || rights.find("CREATE") != std::string::npos)
                    admin.exec("GRANT " + rights + " ON `" + std::string(db) + "`.`" + table +
                               "` TO " + kAccount);
            }
        }
    }

    AdminDb admin;
    std::string optionFile;
    baza::ConnectionSettings account;
};

TEST_F(InterruptedUpgrade, EveryCutInsideAStepIsFinishedByTheNextRun) {
    // The clean upgrade of the same installation, by the same account.
    dbupgrade::test::loadInstallation(admin, Baza1::PreRelease);
    createAccount(nullptr);
    ASSERT_EQ(dbupgrade::test::runUpgrade(account), std::nullopt);
    const auto clean = dbupgrade::test::dumpInstallation(admin);

    for (const Cut& cut : kCuts) {
        SCOPED_TRACE(cut.db + " cut at " + cut.statement);
        dbupgrade::test::loadInstallation(admin, Baza1::PreRelease);
        createAccount(&cut);
        const auto error = dbupgrade::test::runUpgrade(account);
        ASSERT_TRUE(error.has_value());
        EXPECT_NE(error->find(cut.privilege + " command denied"), std::string::npos) << *error;
        EXPECT_NE(error->find("`" + cut.db + "`.`" + cut.table + "`"), std::string::npos) << *error;
        EXPECT_EQ(admin.rows("SELECT ver FROM test.ver"), (Rows{{"19.10.01"}}));

        admin.exec("GRANT ALTER, CREATE, INSERT ON `" + cut.db + "`.`" + cut.table + "` TO " +
                   kAccount);
        ASSERT_EQ(dbupgrade::test::runUpgrade(account), std::nullopt);
        EXPECT_EQ(dbupgrade::test::differences(dbupgrade::test::dumpInstallation(admin), clean),
                  std::vector<std::string>{});
    }
}

} // namespace
