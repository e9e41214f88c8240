// dbupgrade --run at a live site: the main application still open on a
// workstation (a session writing to `sbroj`, one holding `lica` locked), a
// session that starts to hold a table only after the upgrade began, and two
// upgrades started at the same time on one server.
#include "database_dump.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

using baza::Value;
using baza::test::AdminDb;
using dbupgrade::test::Outcome;
using std::chrono::seconds;
using std::chrono::steady_clock;

namespace {

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Polls `condition` until it holds or `limit` has passed; whether it held.
template <class Condition> bool waitUntil(Condition condition, seconds limit) {
    const auto end = steady_clock::now() + limit;
    while (steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

// A workstation's main application: its own session on the server, which
// either writes to `sbroj` in a loop or holds a lock, until it is closed.
class Workstation {
  public:
    Workstation() : id(std::stoull(*session.scalar("SELECT CONNECTION_ID()"))) {}
    ~Workstation() { close(); }

    void writeInALoop(const std::string& statement) {
        writer = std::thread([this, statement] {
            AdminDb own;
            own.exec("USE baza");
            writerId = std::stoull(*own.scalar("SELECT CONNECTION_ID()"));
            while (!stop)
                own.exec(statement);
        });
        waitUntil([&] { return writerId != 0; }, seconds(10));
    }
    void close() {
        stop = true;
        if (writer.joinable())
            writer.join();
        session.exec("ROLLBACK");
        session.exec("UNLOCK TABLES");
        session.exec("USE mysql");
    }

    AdminDb session;
    const unsigned long long id;
    std::atomic<unsigned long long> writerId{0};

  private:
    std::thread writer;
    std::atomic<bool> stop{false};
};

class LiveSite : public dbupgrade::test::ProgramTest {
  protected:
    // The dump of an installation upgraded with nobody else on the server.
    dbupgrade::test::Dump cleanUpgrade() {
        dbupgrade::test::loadInstallation(admin);
        EXPECT_EQ(dbupgrade::test::runUpgrade(), std::nullopt);
        return dbupgrade::test::dumpInstallation(admin);
    }
};

struct OpenCase {
    const char* name;
    // How the workstation's session works on `baza`.
    std::vector<std::string> statements;
    bool inALoop;
    std::string shown; // what the listing shows of it
    // A literal of its statement that the listing must never show.
    std::string secret;
};

const std::vector<OpenCase>& openCases() {
    static const std::vector<OpenCase> cases = {
        {"writing to sbroj in a loop",
         {"UPDATE sbroj SET stproforma=stproforma WHERE Id=1"},
         true,
         "database baza",
         ""},
        {"holding lica locked",
         {"USE baza", "LOCK TABLES lica READ"},
         false,
         "database baza, Sleep",
         ""},
        // Another workstation's statement may carry a person's password.
        {"reading lica by a password",
         {"SELECT SLEEP(1), COUNT(*) FROM lica WHERE password='QX7R2KD-PW'"},
         true,
         "database baza, Query",
         "QX7R2KD"},
    };
    return cases;
}

// The application open before the upgrade starts: nothing runs, the sessions
// are listed, and once it is closed the same command upgrades.
TEST_F(LiveSite, RunRefusesWhileTheApplicationIsOpen) {
    for (const OpenCase& c : openCases()) {
        SCOPED_TRACE(c.name);
        dbupgrade::test::loadInstallation(admin);
        const auto before = everything();
        const auto check = dbupgrade({"--check"});
        ASSERT_EQ(check.err, "");
        {
            Workstation workstation;
            if (c.inALoop) {
                workstation.writeInALoop(c.statements.front());
            } else {
                for (const std::string& statement : c.statements)
                    workstation.session.exec(statement);
            }
            const auto start = steady_clock::now();
            const Outcome run = dbupgrade({"--run"}, {}, seconds(60));
            const auto took = steady_clock::now() - start;
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.out, "");
            EXPECT_LT(took, seconds(10)) << "refused within a few seconds";
            EXPECT_TRUE(contains(run.err, "The application is still open")) << run.err;
            EXPECT_TRUE(contains(run.err, "Close the application on those workstations"));
            EXPECT_TRUE(contains(run.err, c.shown)) << run.err;
            EXPECT_TRUE(contains(run.err, "user 'root' from 'localhost'")) << run.err;
            if (!c.secret.empty()) {
                EXPECT_FALSE(contains(run.err, c.secret)) << run.err;
                EXPECT_FALSE(contains(run.err, "password=")) << run.err;
            }
            EXPECT_EQ(dbupgrade::test::differences(everything(), before),
                      std::vector<std::string>{});

            // --check gives the same report and exit code, the sessions after it.
            const auto openCheck = dbupgrade({"--check"});
            EXPECT_EQ(openCheck.exitCode, check.exitCode);
            EXPECT_EQ(openCheck.out, check.out);
            EXPECT_TRUE(contains(openCheck.err, "The application is still open")) << openCheck.err;
            EXPECT_TRUE(contains(openCheck.err, c.shown)) << openCheck.err;
        }
        const Outcome again = dbupgrade({"--run"});
        EXPECT_EQ(again.exitCode, 0) << again.err;
        EXPECT_EQ(admin.scalar("SELECT ver FROM test.ver"), Value("19.11.04"));
    }
}

struct HoldCase {
    const char* name;
    std::vector<std::string> statements; // the workstation's, once the upgrade has begun
    std::string where;                   // the start of the message
    std::string table;
};

// Whether a session other than `except` waits for a table lock.
bool someoneWaitsForATable(AdminDb& admin, unsigned long long except) {
    return admin
               .scalar("SELECT COUNT(*) FROM information_schema.processlist WHERE state LIKE "
                       "'Waiting for table%' AND id<>" +
                       std::to_string(except))
               .value_or("0") != "0";
}

// Whether a session other than `except` waits for a lock on `table`.
bool waitsForTable(AdminDb& admin, unsigned long long except, const std::string& table) {
    return admin
               .scalar("SELECT COUNT(*) FROM information_schema.processlist WHERE state LIKE "
                       "'Waiting for table%' AND info LIKE '%" +
                       table + "%' AND id<>" + std::to_string(except))
               .value_or("0") != "0";
}

// The application started on a workstation only after the upgrade had passed
// its checks: a gate (a session on no database, so not listed) holds `Norma`
// until the upgrade waits at its first statement; then the workstation opens
// and locks a table, and the gate lets the upgrade go on. The wait for the
// workstation's table ends after 30 s, the message says where and who, and
// the next run finishes the upgrade.
TEST_F(LiveSite, LockHeldAfterTheStartEndsTheRunWithinItsBound) {
    const auto clean = cleanUpgrade();
    const std::vector<HoldCase> cases = {
        {"sbroj locked",
         {"USE baza", "LOCK TABLES sbroj READ"},
         "baza, step 16 (AlterSbroj): Lock wait timeout exceeded; try restarting transaction.",
         "sbroj"},
        {"lica of baza1 locked",
         {"USE baza", "LOCK TABLES baza1.lica READ"},
         "baza1, step 10 (alterol): Lock wait timeout exceeded; try restarting transaction.",
         "lica"},
    };
    for (const HoldCase& c : cases) {
        SCOPED_TRACE(c.name);
        dbupgrade::test::loadInstallation(admin);
        AdminDb gate;
        gate.exec("LOCK TABLES baza.Norma WRITE");
        const auto gateId = std::stoull(*gate.scalar("SELECT CONNECTION_ID()"));
        auto run =
            std::async(std::launch::async, [&] { return dbupgrade({"--run"}, {}, seconds(90)); });
        ASSERT_TRUE(waitUntil([&] { return someoneWaitsForATable(admin, gateId); }, seconds(20)))
            << "the upgrade never reached its first statement";
        Workstation workstation;
        for (const std::string& statement : c.statements)
            workstation.session.exec(statement);
        gate.exec("UNLOCK TABLES");
        // The bound counts from when the upgrade starts to wait for the
        // workstation's table.
        const bool waits =
            waitUntil([&] { return waitsForTable(admin, workstation.id, c.table); }, seconds(20));
        const auto start = steady_clock::now();
        EXPECT_TRUE(waits) << "the upgrade was never seen waiting for " << c.table;
        const Outcome outcome = run.get();
        const auto took = steady_clock::now() - start;
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_LT(took, seconds(30 + 15));
        // Seen waiting a little after it began, on a busy machine later still.
        EXPECT_GE(took, seconds(20)) << "the wait lasted its bound";
        EXPECT_EQ(outcome.err.rfind(c.where, 0), 0u) << outcome.err;
        EXPECT_TRUE(contains(outcome.err, "The table " + c.table + " was held for 30 s"))
            << outcome.err;
        EXPECT_TRUE(contains(outcome.err, "user 'root' from 'localhost', database baza, Sleep"))
            << outcome.err;
        EXPECT_EQ(admin.scalar("SELECT ver FROM test.ver"), Value("19.10.01"));
        std::cout << "[ ended after " << std::chrono::duration_cast<seconds>(took).count()
                  << " s ] " << outcome.err;

        workstation.close();
        const Outcome next = dbupgrade({"--run"});
        EXPECT_EQ(next.exitCode, 0) << next.err;
        EXPECT_EQ(dbupgrade::test::differences(dbupgrade::test::dumpInstallation(admin), clean),
                  std::vector<std::string>{});
    }
}

// Two --run started together: one upgrades, the other changes nothing, says
// that another upgrade is running, and exits with 1.
TEST_F(LiveSite, TwoRunsAtOnceOneUpgradesTheOtherRefuses) {
    const auto clean = cleanUpgrade();
    for (int attempt = 1; attempt <= 10; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        dbupgrade::test::loadInstallation(admin);
        std::promise<void> go;
        std::shared_future<void> ready = go.get_future().share();
        auto start = [&] {
            return std::async(std::launch::async, [&, ready] {
                ready.wait();
                return dbupgrade({"--run"});
            });
        };
        auto first = start();
        auto second = start();
        go.set_value();
        std::vector<Outcome> outcomes = {first.get(), second.get()};
        std::sort(outcomes.begin(), outcomes.end(),
                  [](const Outcome& a, const Outcome& b) { return a.exitCode < b.exitCode; });
        EXPECT_EQ(outcomes[0].exitCode, 0) << outcomes[0].err;
        EXPECT_EQ(outcomes[1].exitCode, 1) << outcomes[1].err;
        EXPECT_EQ(outcomes[1].err.rfind("Another upgrade is running on this server", 0), 0u)
            << outcomes[1].err;
        EXPECT_EQ(outcomes[1].out, "");
        EXPECT_EQ(dbupgrade::test::differences(dbupgrade::test::dumpInstallation(admin), clean),
                  std::vector<std::string>{});
    }
}

} // namespace
