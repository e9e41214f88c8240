// An unattended upgrade whose connection is cut before any one of the commands
// it sends to the server is finished by a plain second run: one run per cut
// point through a relay that closes both ends at the k-th command, then
// `--run` directly, then a dump compared with a clean upgrade. The cut points
// can be split into parts that run side by side (BAZA_TEST_PART).
#include "cutting_relay.h"
#include "database_dump.h"
#include "general_log.h"
#include "installation.h"
#include "program_run.h"
#include "test_files.h"
#include "test_part.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using baza::test::AdminDb;
using baza::test::CuttingRelay;
using dbupgrade::test::Outcome;

namespace {

class CutConnection : public ::testing::Test {
  protected:
    void SetUp() override {
        serverPort = std::stoi(dbupgrade::test::scratchOption("port"));
        password = dbupgrade::test::scratchOption("password");
        ASSERT_FALSE(password.empty());
        relayOptionFile = baza::test::privatePath("dbupgrade-relay.cnf");
    }
    void TearDown() override {
        std::remove(relayOptionFile.c_str());
        dbupgrade::test::dropInstallation(admin);
    }

    // `dbupgrade --run`, straight to the server or through the relay. A run
    // through the relay returns once the relay has read all that it sent.
    Outcome run(CuttingRelay* relay) {
        std::string optionFile = *baza::test::scratchSettings().optionFile;
        if (relay) {
            dbupgrade::test::writeOptionFile(
                relayOptionFile,
                {{"host", "127.0.0.1"}, {"port", std::to_string(relay->port())}, {"socket", {}}});
            optionFile = relayOptionFile;
        }
        Outcome outcome = dbupgrade::test::runProgram({dbupgrade::test::dbupgradeBinary(), "--run"},
                                                      {{"BAZA_TOOLS_CONFIG", optionFile},
                                                       {"WINEPREFIX", (wine / "prefix").string()},
                                                       {"DISPLAY", std::nullopt},
                                                       {"QT_QPA_PLATFORM", std::nullopt}});
        EXPECT_EQ(outcome.err.find(password), std::string::npos);
        EXPECT_EQ(outcome.out.find(password), std::string::npos);
        if (relay)
            relay->waitUntilClientsClosed();
        return outcome;
    }

    AdminDb admin;
    dbupgrade::test::TempFolder wine{"dbupgrade-cut"};
    int serverPort = 0;
    std::string password, relayOptionFile;
};

TEST_F(CutConnection, AnyCutIsFinishedByTheNextRun) {
    dbupgrade::test::loadInstallation(admin);
    ASSERT_EQ(run(nullptr).exitCode, 0);
    const auto clean = dbupgrade::test::dumpInstallation(admin);

    // A full run through the relay, to count the commands it sends.
    dbupgrade::test::loadInstallation(admin);
    int commands = 0;
    std::vector<std::string> sent;
    {
        baza::test::GeneralLog log(admin);
        CuttingRelay relay(serverPort);
        const Outcome full = run(&relay);
        ASSERT_EQ(full.exitCode, 0) << full.err;
        commands = relay.commands();
        log.stop();
        sent = log.statements();
    }
    // Among them, in each database, the firm-name pass's own statements, so
    // that a cut comes before each of those too.
    for (const char* start :
         {"CREATE TEMPORARY TABLE firm_map", "INSERT INTO firm_map",
          "UPDATE sbroj\r\nJOIN firm_map", "DROP TEMPORARY TABLE IF EXISTS firm_map"}) {
        const auto count = std::count_if(
            sent.begin(), sent.end(), [&](const std::string& s) { return s.rfind(start, 0) == 0; });
        EXPECT_GE(count, start[0] == 'D' ? 4 : 2) << start;
    }
    ASSERT_EQ(dbupgrade::test::differences(dbupgrade::test::dumpInstallation(admin), clean),
              std::vector<std::string>{});
    ASSERT_GT(commands, 100);

    const baza::test::Range part = baza::test::partOf(commands);
    int failedRuns = 0;
    for (int k = part.first; k <= part.last; ++k) {
        SCOPED_TRACE("cut before command " + std::to_string(k) + " of " + std::to_string(commands));
        dbupgrade::test::loadInstallation(admin);
        Outcome cut;
        {
            CuttingRelay relay(serverPort);
            relay.cutAt(k, CuttingRelay::Cut::BeforeServer, CuttingRelay::Scope::Everything);
            cut = run(&relay);
            EXPECT_TRUE(relay.hasCut());
        }
        // A cut run either says so with 1, or had already done everything.
        if (cut.exitCode == 0) {
            EXPECT_EQ(admin.scalar("SELECT ver FROM test.ver"), baza::Value("19.11.04"));
        } else {
            ++failedRuns;
            EXPECT_EQ(cut.exitCode, 1);
            EXPECT_NE(cut.err, "");
        }
        const Outcome second = run(nullptr);
        EXPECT_EQ(second.exitCode, 0) << second.err;
        if (second.exitCode != 0)
            continue;
        const auto differences =
            dbupgrade::test::differences(dbupgrade::test::dumpInstallation(admin), clean);
        EXPECT_EQ(differences, std::vector<std::string>{});
    }
    std::cout << "[ cut points ] " << part.first << " to " << part.last << " of " << commands
              << " commands, " << failedRuns << " cut runs ended with exit code 1\n";
    RecordProperty("cut_points", commands);
}

} // namespace
