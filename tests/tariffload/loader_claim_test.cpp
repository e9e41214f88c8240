// The load's claim of the server: the load lock held over the whole run and
// given back, another load running, an account that cannot see every database.
#include "loader_fixture.h"
#include "tariff_test_util.h"

#include <baza_data/connection.h>
#include <baza_data/server_lock.h>
#include <captured_reports.h>
#include <general_log.h>

#include <gtest/gtest.h>

#include <QThread>

#include <algorithm>
#include <chrono>
#include <set>

using baza::Value;
using namespace tariffload;
using namespace tariffload::test;

namespace {

// The load lock is held from the first step to the last, over both
// databases, by the one session that runs the load, and given back when the
// run is complete.
TEST(ServerClaim, TheLockIsHeldForTheWholeRun) {
    baza::test::AdminDb admin;
    prepare(admin, "baza", Db::Fresh);
    prepare(admin, "baza1", Db::Fresh);
    baza::test::CapturedReports reports;
    Start start(smallData());
    std::set<std::string> seenIn;
    std::set<std::string> holders;
    int unheld = 0;
    start.view.onProgress = [&](int) {
        seenIn.insert(start.conn.database());
        if (const Value holder = lockHolder(admin))
            holders.insert(*holder);
        else
            ++unheld;
    };
    baza::test::GeneralLog log(admin);
    start.run();
    log.stop();
    EXPECT_TRUE(reports.empty()) << (reports.empty() ? "" : reports.all()[0].text);
    EXPECT_EQ(seenIn, (std::set<std::string>{"baza", "baza1"}));
    EXPECT_EQ(unheld, 0);
    std::set<std::string> loading;
    for (const auto& session : log.sessions())
        if (!session.statements.empty())
            loading.insert(std::to_string(session.id));
    EXPECT_EQ(loading.size(), 1u) << "the load ran on one session";
    EXPECT_EQ(holders, loading) << "the lock was held by another session than the load's";
    EXPECT_EQ(lockHolder(admin), std::nullopt) << "kept after the run";
    expectMerged(admin, "baza1", smallData());
}

// A run that stopped on an error keeps the lock while its program lives; the
// server gives it back when the connection ends, as when a run is killed.
TEST(ServerClaim, TheServerGivesTheLockBackWhenTheConnectionEnds) {
    baza::test::AdminDb admin;
    prepare(admin, "baza", Db::Broken);
    prepare(admin, "baza1", Db::Absent);
    {
        baza::test::CapturedReports reports;
        Start start(smallData());
        start.run();
        EXPECT_EQ(reports.all().size(), 1u);
        EXPECT_TRUE(lockHolder(admin).has_value()) << "given back while the program lives";
    }
    // The server drops a closed session's locks as it notices the close, which
    // on a busy machine takes a while.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    Value holder = lockHolder(admin);
    while (holder && std::chrono::steady_clock::now() < deadline) {
        QThread::msleep(20);
        holder = lockHolder(admin);
    }
    EXPECT_EQ(holder, std::nullopt);
}

// A start that finds another load's lock writes nothing, names the session
// that holds it, and the next start after that load loads as usual.
TEST(ServerClaim, AnotherLoadRunningStopsTheStartBeforeAnything) {
    baza::test::AdminDb admin;
    prepare(admin, "baza", Db::Fresh);
    prepare(admin, "baza1", Db::Fresh);
    const auto bazaBefore = tarifiRows(admin, "baza");
    const auto baza1Before = tarifiRows(admin, "baza1");
    baza::Connection other("MyConnection1", "baza", baza::SqlMode::Lenient,
                           baza::test::scratchSettings());
    baza::ServerLock otherLoad(other, loadLockName);
    ASSERT_TRUE(otherLoad.tryAcquire());

    baza::test::CapturedReports reports;
    Start start(smallData());
    const std::vector<std::string> sent = start.runLogged(admin);
    const std::string text = reports.only();
    EXPECT_EQ(text.rfind("Another tariff load is running on this server (user 'root' from '", 0),
              0u)
        << text;
    EXPECT_NE(text.find(", database baza"), std::string::npos) << text;
    EXPECT_NE(text.find("this start changes nothing"), std::string::npos) << text;
    for (const std::string& statement : sent)
        EXPECT_EQ(statement.rfind("SELECT", 0), 0u) << statement;
    EXPECT_EQ(std::count(sent.begin(), sent.end(), loggedText("qBaza1")), 0);
    EXPECT_EQ(start.view.marker(), "Label1");
    EXPECT_FALSE(start.view.driverDisabled);
    EXPECT_EQ(start.view.closes, 0);
    EXPECT_EQ(tarifiRows(admin, "baza"), bazaBefore);
    EXPECT_EQ(tarifiRows(admin, "baza1"), baza1Before);
    EXPECT_FALSE(tableExists(admin, "baza", "tarifa2019"));

    otherLoad.release();
    reports.clear();
    Start next(smallData());
    next.run();
    EXPECT_TRUE(reports.empty()) << (reports.empty() ? "" : reports.all()[0].text);
    expectMerged(admin, "baza", smallData());
    expectMerged(admin, "baza1", smallData());
}

// The account of a restricted operator for the account cases.
class Account {
  public:
    Account(baza::test::AdminDb& admin, const std::vector<std::string>& grants) : admin_(admin) {
        admin_.exec("DROP USER IF EXISTS 'tl_operator'@'localhost'");
        admin_.exec("CREATE USER 'tl_operator'@'localhost' IDENTIFIED BY 'tl-operator-5'");
        for (const std::string& grant : grants)
            admin_.exec("GRANT " + grant + " TO 'tl_operator'@'localhost'");
        settings.optionFile =
            optionFileFor("tariffload-operator.cnf", "tl_operator", "tl-operator-5");
    }
    ~Account() { admin_.exec("DROP USER IF EXISTS 'tl_operator'@'localhost'"); }
    baza::ConnectionSettings settings;

  private:
    baza::test::AdminDb& admin_;
};

// An account that cannot list every database would not see baza1 and load
// baza alone: it is refused before anything, naming the privilege and the
// account; with the privilege the same account loads both.
TEST(ServerClaim, TheAccountMustSeeEveryDatabase) {
    baza::test::AdminDb admin;
    prepare(admin, "baza", Db::Fresh);
    prepare(admin, "baza1", Db::Fresh);
    const auto bazaBefore = tarifiRows(admin, "baza");
    const auto baza1Before = tarifiRows(admin, "baza1");
    {
        Account account(admin, {"ALL ON baza.*", "ALL ON baza1.*"});
        baza::test::CapturedReports reports;
        Start start(smallData(), account.settings);
        start.run();
        const std::string text = reports.only();
        EXPECT_NE(text.find("'tl_operator'@'localhost'"), std::string::npos) << text;
        EXPECT_NE(text.find("SHOW DATABASES privilege"), std::string::npos) << text;
        EXPECT_EQ(start.view.closes, 0);
        EXPECT_EQ(lockHolder(admin), std::nullopt);
        EXPECT_EQ(tarifiRows(admin, "baza"), bazaBefore);
        EXPECT_EQ(tarifiRows(admin, "baza1"), baza1Before);
        EXPECT_FALSE(tableExists(admin, "baza", "tarifa2019"));
        EXPECT_FALSE(tableExists(admin, "baza1", "tarifa2019"));
    }
    {
        Account account(admin, {"ALL ON baza.*", "ALL ON baza1.*", "SHOW DATABASES ON *.*"});
        baza::test::CapturedReports reports;
        Start start(smallData(), account.settings);
        start.run();
        EXPECT_TRUE(reports.empty()) << (reports.empty() ? "" : reports.all()[0].text);
        EXPECT_EQ(start.view.marker(), "2");
        expectMerged(admin, "baza", smallData());
        expectMerged(admin, "baza1", smallData());
    }
}

} // namespace
