// One load at a time on a server, on the real binary under Xvfb: a second
// start while a load runs, 3 seconds later or at the same moment, ends with
// exit code 1 and its message and writes nothing, and tarifi ends as one load
// leaves it; an account that cannot see every database is refused.
#include "program_runner.h"
#include "tariff_test_util.h"

#include <general_log.h>
#include <loader.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cctype>
#include <map>

using namespace tariffload::test;
using Rows = std::vector<std::vector<baza::Value>>;

namespace {

// The message names the session that holds the lock: its user, then its host.
const std::string anotherLoad = "Another tariff load is running on this server (user 'root' from '";

void freshInstallation(baza::test::AdminDb& admin) {
    admin.loadPreRelease("baza");
    admin.loadPreRelease("baza1");
}

// Keeps baza1.tarifi locked from a session of its own, so that the load that
// holds the load lock waits at its first change of baza1.tarifi until the
// test lets it go on: the second start then surely meets a running load.
class HeldTarifi {
  public:
    HeldTarifi() { held_.exec("LOCK TABLES baza1.tarifi READ"); }
    ~HeldTarifi() { release(); }
    void release() {
        if (locked_)
            held_.exec("UNLOCK TABLES");
        locked_ = false;
    }

  private:
    baza::test::AdminDb held_;
    bool locked_ = true;
};

// The statements each start's connection sent, read from the server's
// general log: by connection, in order, the connections in the order they
// opened. The programs' connections open on baza.
std::vector<std::vector<std::string>> sentByStart(baza::test::GeneralLog& log) {
    log.stop();
    std::vector<std::vector<std::string>> out;
    for (const auto& session : log.sessions())
        if (session.connected && session.database == "baza")
            out.push_back(session.statements);
    return out;
}

// Whether a connection's statements change anything.
bool writes(const std::vector<std::string>& statements) {
    return std::any_of(statements.begin(), statements.end(), baza::test::changesSomething);
}

bool lockHeld(baza::test::AdminDb& admin) {
    return admin.scalar(std::string("SELECT IS_USED_LOCK('") + tariffload::loadLockName + "')")
        .has_value();
}

class OneLoad : public WithXvfb {
  protected:
    // tarifi of baza and baza1 as one undisturbed load leaves them.
    void SetUp() override {
        WithXvfb::SetUp();
        if (IsSkipped())
            return;
        freshInstallation(admin);
        const Outcome o = run({"--sample"}, environment(display()));
        ASSERT_EQ(o.exitCode, 0) << o;
        referenceBaza = tarifiRows(admin, "baza");
        referenceBaza1 = tarifiRows(admin, "baza1");
        expectMerged(admin, "baza1", shippedData());
    }

    // The loser refused with its message and exit code 1, the winner let go
    // on and done, tarifi as one load leaves it, and one start's connection
    // (in `sent`, by connection) sent what writes.
    void checkOneLoaded(Started& winner, Started& loser, HeldTarifi& held,
                        baza::test::GeneralLog& log) {
        sent.clear();
        ASSERT_TRUE(loser.dismissBox(programTitle()));
        const Outcome lost = loser.finish();
        EXPECT_EQ(lost.exitCode, 1) << lost;
        EXPECT_NE(lost.err.find(anotherLoad), std::string::npos) << lost.err;
        EXPECT_NE(lost.err.find("this start changes nothing"), std::string::npos) << lost.err;
        EXPECT_TRUE(winner.running()) << "the load ended while the table was held";
        held.release();
        const Outcome won = winner.finish();
        EXPECT_EQ(won.exitCode, 0) << won;
        EXPECT_TRUE(tarifiRows(admin, "baza") == referenceBaza) << "baza differs from one load";
        EXPECT_TRUE(tarifiRows(admin, "baza1") == referenceBaza1) << "baza1 differs from one load";
        sent = sentByStart(log);
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(std::count_if(sent.begin(), sent.end(), writes), 1)
            << "not exactly one start wrote";
    }

    baza::test::AdminDb admin;
    std::vector<std::vector<std::string>> sent;
    Rows referenceBaza;
    Rows referenceBaza1;
};

// A second start 3 seconds after the first, while the first still loads.
TEST_F(OneLoad, ASecondStartThreeSecondsLaterIsRefused) {
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        freshInstallation(admin);
        HeldTarifi held;
        baza::test::GeneralLog log(admin);
        QElapsedTimer apart;
        apart.start();
        Started first({"--sample"}, environment(display()));
        while ((apart.elapsed() < 3000 || !lockHeld(admin)) && apart.elapsed() < 60000 &&
               first.running())
            QThread::msleep(50);
        ASSERT_TRUE(lockHeld(admin)) << "the first start took no lock";
        Started second({"--sample"}, environment(display()));
        ASSERT_TRUE(second.waitForErrorText(anotherLoad, 30000));
        checkOneLoaded(first, second, held, log);
        // The later connection is the second start's: it wrote nothing.
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_TRUE(writes(sent[0]));
        EXPECT_FALSE(writes(sent[1]));
    }
}

// Two starts at the same moment, as from two workstations: one loads, the
// other is refused. Each has a display of its own, so that each window is
// activated (which starts its load) whichever maps first.
TEST_F(OneLoad, TwoStartsTogetherLoadOnce) {
    Xvfb other;
    ASSERT_FALSE(other.display().isEmpty()) << "no second X server";
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        freshInstallation(admin);
        HeldTarifi held;
        baza::test::GeneralLog log(admin);
        Started a({"--sample"}, environment(display()));
        Started b({"--sample"}, environment(other.display()));
        Started* loser = nullptr;
        QElapsedTimer t;
        t.start();
        while (!loser && t.elapsed() < 30000) {
            if (a.waitForErrorText(anotherLoad, 25))
                loser = &a;
            else if (b.waitForErrorText(anotherLoad, 25))
                loser = &b;
        }
        ASSERT_NE(loser, nullptr) << "neither start was refused";
        checkOneLoaded(loser == &a ? b : a, *loser, held, log);
    }
}

// An account with rights on baza alone does not see baza1: it is refused
// before anything, naming the privilege and the account, and neither
// database changes.
class Account : public WithXvfb {};

TEST_F(Account, OneThatCannotSeeEveryDatabaseIsRefused) {
    baza::test::AdminDb admin;
    freshInstallation(admin);
    admin.exec("DROP USER IF EXISTS 'tl_baza_only'@'localhost'");
    admin.exec("CREATE USER 'tl_baza_only'@'localhost' IDENTIFIED BY 'tl-baza-only-3'");
    admin.exec("GRANT ALL ON baza.* TO 'tl_baza_only'@'localhost'");
    const std::string config =
        optionFileFor("tariffload-baza-only.cnf", "tl_baza_only", "tl-baza-only-3");
    Untouched untouched(admin, {"baza", "baza1"});
    const Outcome o = run({"--sample"}, environment(display(), config), programTitle());
    admin.exec("DROP USER IF EXISTS 'tl_baza_only'@'localhost'");
    ASSERT_TRUE(o.ended);
    EXPECT_EQ(o.exitCode, 1) << o;
    EXPECT_NE(o.err.find("The account 'tl_baza_only'@'localhost' cannot list every database"),
              std::string::npos)
        << o.err;
    EXPECT_NE(o.err.find("SHOW DATABASES privilege"), std::string::npos) << o.err;
    untouched.check();
}

} // namespace
