// dbupgrade --run at a live site: the main application still open on a
// workstation (a session writing to `sbroj`, one holding `lica` locked), a
// session that starts to hold a table only after the upgrade began, and two
// upgrades started at the same time on one server.
#include "database_dump.h"
#include "program_fixture.h"

#include <baza_data/refusal.h>
#include <general_log.h>
#include <upgrade_connections.h>
#include <upgrade_preconditions.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <iostream>
#include <optional>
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
        // The version table's database counts as much as the data's.
        {"open on test", {"USE test"}, false, "database test, Sleep", ""},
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
                admin.waitUntilIdle(workstation.id);
            }
            const auto start = steady_clock::now();
            const Outcome run = dbupgrade({"--run"}, {}, seconds(60));
            const auto took = steady_clock::now() - start;
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.out, "");
            // A refusal that waited for a table would take the whole lock-wait bound.
            EXPECT_LT(took, seconds(dbupgrade::kLockWaitSeconds)) << "refused before any wait";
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

// A wait for a table lock as the server counts it: the time it had waited when
// last seen waiting, and how long until it was seen no more, on this clock.
// The wait lasted at least `lastMs` and at most `lastMs + gapMs`.
struct ObservedWait {
    bool seen = false;
    double lastMs = 0;
    double gapMs = 0;
};

// Watches the session other than `except` that waits for a lock on `table`
// until `run` ends: the wait the server counted when last seen, and how long
// after that it was first seen gone. A wait is followed to the
// run's end, so that a moment in which a loaded server does not list it (its
// state changing between two looks) is not taken for its end.
ObservedWait watchWait(AdminDb& admin, unsigned long long except, const std::string& table,
                       std::future<Outcome>& run) {
    ObservedWait wait;
    steady_clock::time_point lastSeenAt;
    std::optional<steady_clock::time_point> goneAt;
    const auto end = steady_clock::now() + seconds(120);
    while (steady_clock::now() < end) {
        const auto asked = steady_clock::now();
        const auto rows =
            admin.rows("SELECT TIME_MS FROM information_schema.processlist WHERE state LIKE "
                       "'Waiting for table%' AND info LIKE '%" +
                       table + "%' AND id<>" + std::to_string(except));
        if (!rows.empty()) {
            wait.seen = true;
            wait.lastMs = std::stod(rows[0][0].value_or("0"));
            lastSeenAt = asked;
            goneAt.reset();
        } else if (wait.seen && !goneAt) {
            goneAt = steady_clock::now();
        }
        if (run.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (wait.seen)
        wait.gapMs = std::chrono::duration<double, std::milli>(
                         goneAt.value_or(steady_clock::now()) - lastSeenAt)
                         .count();
    return wait;
}

// The application started on a workstation only after the upgrade had passed
// its checks: a gate (a session on no database, so not listed) holds `Norma`
// until the upgrade waits at its first statement; then the workstation opens
// and locks a table, and the gate lets the upgrade go on. The wait for the
// workstation's table ends after 30 s as the server counts it, the message
// says where and who, and the next run finishes the upgrade.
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
        ASSERT_TRUE(waitUntil([&] { return admin.someoneWaitsForATable(gateId); }, seconds(20)))
            << "the upgrade never reached its first statement";
        Workstation workstation;
        for (const std::string& statement : c.statements)
            workstation.session.exec(statement);
        gate.exec("UNLOCK TABLES");
        // The bound the server applied, from its own count of the wait.
        const ObservedWait wait = watchWait(admin, workstation.id, c.table, run);
        const Outcome outcome = run.get();
        EXPECT_EQ(outcome.exitCode, 1);
        ASSERT_TRUE(wait.seen) << "the upgrade was never seen waiting for " << c.table;
        const double boundMs = dbupgrade::kLockWaitSeconds * 1000.0;
        EXPECT_LE(wait.lastMs, boundMs + 1000) << "the wait went on past its bound";
        EXPECT_GE(wait.lastMs + wait.gapMs, boundMs) << "the wait ended before its bound";
        std::cout << "[ waited   ] " << wait.lastMs << " ms to " << wait.lastMs + wait.gapMs
                  << " ms ] " << outcome.err;
        EXPECT_EQ(outcome.err.rfind(c.where, 0), 0u) << outcome.err;
        EXPECT_TRUE(contains(outcome.err, "The table " + c.table + " was held for 30 s"))
            << outcome.err;
        EXPECT_TRUE(contains(outcome.err, "user 'root' from 'localhost', database baza, Sleep"))
            << outcome.err;
        EXPECT_EQ(admin.scalar("SELECT ver FROM test.ver"), Value("19.10.01"));

        workstation.close();
        const Outcome next = dbupgrade({"--run"});
        EXPECT_EQ(next.exitCode, 0) << next.err;
        EXPECT_EQ(dbupgrade::test::differences(dbupgrade::test::dumpInstallation(admin), clean),
                  std::vector<std::string>{});
    }
}

// Two --run started together: one upgrades, the other changes nothing, says
// that another upgrade is running, and exits with 1. A gate (a session on no
// database) holds `Norma`, the first table the upgrade changes, until one of
// them has ended: the other is then surely still upgrading when it looks.
TEST_F(LiveSite, TwoRunsAtOnceOneUpgradesTheOtherRefuses) {
    const auto clean = cleanUpgrade();
    for (int attempt = 1; attempt <= 5; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        dbupgrade::test::loadInstallation(admin);
        AdminDb gate;
        gate.exec("LOCK TABLES baza.Norma WRITE");
        const auto gateId = std::stoull(*gate.scalar("SELECT CONNECTION_ID()"));
        std::promise<void> go;
        std::shared_future<void> ready = go.get_future().share();
        auto start = [&] {
            return std::async(std::launch::async, [&, ready] {
                ready.wait();
                return dbupgrade({"--run"});
            });
        };
        std::future<Outcome> runs[2] = {start(), start()};
        go.set_value();
        int ended = -1;
        ASSERT_TRUE(waitUntil(
            [&] {
                for (int i = 0; i < 2; ++i)
                    if (runs[i].wait_for(std::chrono::milliseconds(0)) == std::future_status::ready)
                        ended = i;
                return ended >= 0;
            },
            seconds(25)))
            << "neither run ended while the gate was shut";
        EXPECT_TRUE(waitUntil([&] { return admin.someoneWaitsForATable(gateId); }, seconds(20)))
            << "the other run never reached the gate";
        const Outcome refused = runs[ended].get();
        gate.exec("UNLOCK TABLES");
        const Outcome upgraded = runs[1 - ended].get();
        EXPECT_EQ(upgraded.exitCode, 0) << upgraded.err;
        EXPECT_EQ(refused.exitCode, 1) << refused.err;
        EXPECT_EQ(refused.err.rfind("Another upgrade is running on this server", 0), 0u)
            << refused.err;
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(dbupgrade::test::differences(dbupgrade::test::dumpInstallation(admin), clean),
                  std::vector<std::string>{});
    }
}

// How often sessions other than `except` have read the server's process
// list, as the general log shows it: the winner's listings of the sessions.
size_t processListReadings(baza::test::GeneralLog& log, unsigned long long except) {
    size_t count = 0;
    for (const auto& session : log.sessions())
        if (session.id != except)
            for (const std::string& statement : session.statements)
                count += contains(statement, "information_schema.processlist");
    return count;
}

// A run that has just lost the lock is still connected when the winner lists
// the sessions on the databases: the winner gives it the moment it takes to
// close, and upgrades. A gate holds the version table, which the winner reads
// after taking the lock and before listing the sessions, until the loser has
// been refused; the loser closes only once the winner has listed the sessions
// twice (it saw the loser, and looks again).
TEST_F(LiveSite, ARunStillClosingAfterItsRefusalIsWaitedFor) {
    const auto clean = cleanUpgrade();
    dbupgrade::test::loadInstallation(admin);
    AdminDb gate;
    gate.exec("LOCK TABLES test.ver WRITE");
    const auto gateId = std::stoull(*gate.scalar("SELECT CONNECTION_ID()"));
    auto winner =
        std::async(std::launch::async, [&] { return dbupgrade({"--run"}, {}, seconds(90)); });
    ASSERT_TRUE(waitUntil([&] { return admin.someoneWaitsForATable(gateId); }, seconds(20)))
        << "the winner never reached the version table";

    auto loser = std::make_unique<dbupgrade::UpgradeConnections>();
    const unsigned long long loserId = baza::connectionId(loser->mainConnection());
    try {
        dbupgrade::UpgradePreconditions(*loser, {mainFile(), stagedFile()}, {}).prepare();
        ADD_FAILURE() << "the second run was not refused";
    } catch (const baza::Refusal& refusal) {
        EXPECT_EQ(std::string(refusal.what()).rfind("Another upgrade is running", 0), 0u)
            << refusal.what();
    }
    baza::test::GeneralLog log(admin);
    gate.exec("UNLOCK TABLES");
    const bool listedTwice = waitUntil(
        [&] {
            return processListReadings(log, loserId) >= 2 ||
                   winner.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
        },
        seconds(60));
    loser.reset();
    const Outcome outcome = winner.get();
    EXPECT_TRUE(listedTwice);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(dbupgrade::test::differences(dbupgrade::test::dumpInstallation(admin), clean),
              std::vector<std::string>{});
}

} // namespace
