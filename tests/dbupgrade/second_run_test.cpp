// dbupgrade started again on an installation that is already at the release:
// nothing runs, `Norma` keeps its rows, and the program says so with exit
// code 0; an installation cut off before the stamp, or with a change still
// missing, is upgraded as before.
#include "database_dump.h"
#include "program_fixture.h"

#include <general_log.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

using baza::Value;
using dbupgrade::test::Rows;

namespace {

class SecondRun : public dbupgrade::test::ProgramTest {
  protected:
    // An installation upgraded a week ago, whose users have filled `Norma` again.
    void upgradedInUse() {
        dbupgrade::test::loadInstallation(admin);
        ASSERT_EQ(dbupgrade::test::runUpgrade(), std::nullopt);
        for (const char* db : {"baza", "baza1"})
            admin.exec(std::string("INSERT INTO `") + db +
                       "`.Norma (idnm, materijal, kolicina, em) VALUES (7, 'Конец', 2.5, 'M'),"
                       " (7, 'Копче', 12, 'PCS')");
    }
};

TEST_F(SecondRun, RunOnAnUpToDateInstallationChangesNothing) {
    upgradedInUse();
    const auto before = everything();
    ASSERT_EQ(admin.scalar("SELECT COUNT(*) FROM baza1.Norma"), Value("2"));

    // The application may stay open: nothing is to run.
    baza::test::AdminDb workstation;
    workstation.exec("USE baza");
    baza::test::GeneralLog log(admin);
    const auto run = dbupgrade({"--run"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "baza: already at 19.11.04\nbaza1: already at 19.11.04\n");
    EXPECT_EQ(run.err, "");
    log.stop();
    EXPECT_EQ(log.changes(), std::vector<std::string>{}) << "no statement after the checks";
    // The log did record the run: its sessions connected and sent their checks.
    const auto sessions = log.sessions();
    EXPECT_TRUE(std::any_of(sessions.begin(), sessions.end(), [](const auto& s) {
        return s.connected && !s.statements.empty();
    })) << "the log holds nothing of the run";
    EXPECT_EQ(dbupgrade::test::differences(everything(), before), std::vector<std::string>{});
}

// Without the stamp, or with one change missing, the whole sequence runs.
TEST_F(SecondRun, CutOffInstallationsAreUpgradedInFull) {
    struct Case {
        const char* name;
        const char* setup;
        const char* baza1Summary; // a pattern of the second summary line
    };
    const std::vector<Case> cases = {
        {"stamp missing", "UPDATE test.ver SET ver='19.10.01'",
         "baza1: upgraded to 19\\.11\\.04 \\([0-9]+ statements run, [0-9]+ already in place\\)"},
        {"a change missing", "ALTER TABLE baza1.kurs DROP COLUMN NOK",
         "baza1: upgraded to 19\\.11\\.04 \\([0-9]+ statements run, [0-9]+ already in place\\)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        upgradedInUse();
        admin.exec(c.setup);
        baza::test::GeneralLog log(admin);
        const auto run = dbupgrade({"--run"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const auto changes = log.changes();
        EXPECT_NE(std::find(changes.begin(), changes.end(), "TRUNCATE Norma"), changes.end());
        auto summary = dbupgrade::test::lines(run.out);
        // The final two lines after one per step.
        ASSERT_GE(summary.size(), 2u) << run.out;
        summary.erase(summary.begin(), summary.end() - 2);
        EXPECT_TRUE(std::regex_match(summary[1], std::regex(c.baza1Summary))) << summary[1];
        EXPECT_EQ(admin.rows("SELECT ver FROM test.ver"), (Rows{{"19.11.04"}}));
        EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza.Norma"), Value("0"))
            << "the sequence ran from its first step";
        EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM information_schema.columns WHERE "
                               "table_schema='baza1' AND table_name='kurs' AND column_name='NOK'"),
                  Value("1"));
    }
}

} // namespace
