// The driver over baza and baza1 without a window: which database is loaded,
// the marker, the bar, the close; a leftover staging table; a load cut off by
// the server going down and finished by the next start.
#include "tariff_test_util.h"

#include <captured_reports.h>
#include <catalogue.h>
#include <baza_data/connection.h>
#include <baza_ui/error_report.h>
#include <general_log.h>
#include <loader.h>
#include <baza_data/server_lock.h>
#include <baza_data/sql_text.h>

#include <gtest/gtest.h>

#include <QThread>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <set>

using baza::Value;
using namespace tariffload;
using namespace tariffload::test;

namespace {

// A component's text as the server's general log shows it: without the
// trailing blanks (those of CreateTarifi's last line).
std::string loggedText(const char* name) {
    std::string text = baza::joinLines(catalogue::lines(name));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// What the window shows.
class FakeView : public LoaderView {
  public:
    void setMarker(const std::string& text) override { marker_ = text; }
    const std::string& marker() const { return marker_; }
    void setBar(int position) override {
        bar = position;
        ++barChanges;
        if (onProgress)
            onProgress(barChanges);
    }
    void stepBar() override {
        bar = std::min(bar + 1, 6979);
        ++barChanges;
        if (onProgress)
            onProgress(barChanges);
    }
    void disableDriver() override { driverDisabled = true; }
    void closeWindow() override { ++closes; }

    std::string marker_ = "Label1";
    int bar = 0;
    int barChanges = 0;
    bool driverDisabled = false;
    int closes = 0;
    std::function<void(int)> onProgress;
};

// One program start: the connection, the loader and its view.
struct Start {
    explicit Start(const TariffData& data,
                   baza::ConnectionSettings settings = baza::test::scratchSettings())
        : conn("MyConnection1", "baza", baza::SqlMode::Lenient, std::move(settings)) {
        conn.connect();
        loader = std::make_unique<Loader>(conn, data, view);
    }
    void run() {
        baza::runHandler([&] { loader->load(); });
    }
    // Runs and gives the statements the program sent, from the general log.
    std::vector<std::string> runLogged(baza::test::AdminDb& admin) {
        return statementsSentDuring(admin, [&] { run(); });
    }
    baza::Connection conn;
    FakeView view;
    std::unique_ptr<Loader> loader;
};

// Which session holds the load lock: its connection id, or none.
Value lockHolder(baza::test::AdminDb& admin) {
    return admin.scalar(std::string("SELECT IS_USED_LOCK('") + loadLockName + "')");
}

enum class Db { Absent, Fresh, Loaded, Broken };

void prepare(baza::test::AdminDb& admin, const std::string& name, Db state) {
    if (state == Db::Absent) {
        admin.dropDatabase(name);
        return;
    }
    admin.loadPreRelease(name);
    if (state == Db::Loaded) {
        admin.exec("ALTER TABLE `" + name +
                   "`.tarifi ADD COLUMN y2019 int(1) NOT NULL, "
                   "ADD COLUMN cs2018 decimal(5,2) NOT NULL, ADD COLUMN em2018 char(3) NOT NULL");
        admin.exec("UPDATE `" + name + "`.tarifi SET y2019=1 WHERE id=1");
    }
    if (state == Db::Broken) // c1 fails on it
        admin.exec("ALTER TABLE `" + name + "`.tarifi ADD COLUMN cs2018 decimal(5,2) NOT NULL");
}

struct DriverCase {
    const char* name;
    Db baza;
    Db baza1;
    bool fullData;
    const char* marker;
    std::function<int(size_t rows)> barEnd;
    bool error;
};

std::ostream& operator<<(std::ostream& out, const DriverCase& c) {
    return out << c.name;
}

class Driver : public ::testing::TestWithParam<DriverCase> {};

TEST_P(Driver, LoadsWhatNeedsLoadingAndCloses) {
    const DriverCase& c = GetParam();
    const TariffData& data = c.fullData ? shippedData() : smallData();
    baza::test::AdminDb admin;
    prepare(admin, "baza", c.baza);
    prepare(admin, "baza1", c.baza1);
    const auto bazaBefore = tarifiRows(admin, "baza");
    const auto baza1Before =
        c.baza1 == Db::Absent ? decltype(bazaBefore){} : tarifiRows(admin, "baza1");

    baza::test::CapturedReports reports;
    Start start(data);
    // Without baza1, the statements sent tell that baza1 is never probed.
    std::vector<std::string> sent;
    if (c.baza1 == Db::Absent)
        sent = start.runLogged(admin);
    else
        start.run();

    EXPECT_EQ(start.view.marker(), c.marker);
    EXPECT_TRUE(start.view.driverDisabled);
    EXPECT_EQ(start.view.bar, c.barEnd(data.lines().size()));
    if (c.error) {
        EXPECT_EQ(reports.all().size(), 1u);
        EXPECT_EQ(start.view.closes, 0);
        EXPECT_EQ(start.conn.database(), "baza");
        // Staged and left, as the failing run had it.
        EXPECT_TRUE(tableExists(admin, "baza", "tarifa2019"));
    } else {
        EXPECT_TRUE(reports.empty()) << (reports.empty() ? "" : reports.all()[0].text);
        EXPECT_EQ(start.view.closes, 1);
    }

    if (c.baza == Db::Fresh) {
        expectMerged(admin, "baza", data);
    } else {
        EXPECT_EQ(tarifiRows(admin, "baza"), bazaBefore);
    }
    if (c.baza != Db::Broken) {
        EXPECT_FALSE(tableExists(admin, "baza", "tarifa2019"));
    }

    if (c.baza1 == Db::Absent) {
        EXPECT_EQ(std::count(sent.begin(), sent.end(), loggedText("s2")), 0) << "baza1 probed";
        EXPECT_EQ(std::count(sent.begin(), sent.end(), loggedText("s1")), 1);
        EXPECT_EQ(start.conn.database(), "baza");
    } else if (c.baza1 == Db::Fresh && !c.error) {
        // Only the baza1 run moves the connection to baza1.
        EXPECT_EQ(start.conn.database(), "baza1");
        expectMerged(admin, "baza1", data);
    } else {
        EXPECT_EQ(start.conn.database(), "baza");
        EXPECT_EQ(tarifiRows(admin, "baza1"), baza1Before);
        EXPECT_FALSE(tableExists(admin, "baza1", "tarifa2019"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Driver,
    ::testing::Values(DriverCase{"NoBaza1_BazaToLoad", Db::Fresh, Db::Absent, false, "1",
                                 [](size_t) { return 20; }, false},
                      DriverCase{"NoBaza1_BazaLoaded", Db::Loaded, Db::Absent, false, "1",
                                 [](size_t) { return 10; }, false},
                      DriverCase{"BothToLoad", Db::Fresh, Db::Fresh, true, "2",
                                 [](size_t n) { return std::min<int>(10 + n, 6979); }, false},
                      DriverCase{"OnlyBaza1ToLoad", Db::Loaded, Db::Fresh, false, "2",
                                 [](size_t n) { return static_cast<int>(10 + n); }, false},
                      DriverCase{"BothLoaded", Db::Loaded, Db::Loaded, false, "2",
                                 [](size_t) { return 10; }, false},
                      DriverCase{"ErrorInTheBazaRun", Db::Broken, Db::Fresh, false, "2",
                                 [](size_t) { return 10; }, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The statements a loaded installation gets: only the staging drop besides
// the probes, read from the server's general log; the load lock is held
// meanwhile and given back.
TEST(Driver, LoadedDatabasesGetOnlyTheDrop) {
    baza::test::AdminDb admin;
    prepare(admin, "baza", Db::Loaded);
    prepare(admin, "baza1", Db::Loaded);
    Start start(smallData());
    int unheld = 0;
    start.view.onProgress = [&](int) {
        if (!lockHolder(admin))
            ++unheld;
    };
    baza::test::CapturedReports reports;
    const std::vector<std::string> sent = start.runLogged(admin);
    EXPECT_TRUE(reports.empty());
    std::vector<std::string> writes;
    for (const std::string& text : sent)
        if (baza::test::changesSomething(text))
            writes.push_back(text);
    EXPECT_EQ(writes, std::vector<std::string>{loggedText("drop")});
    EXPECT_GT(sent.size(), writes.size()) << "no probe logged";
    EXPECT_GT(start.view.barChanges, 0);
    EXPECT_EQ(unheld, 0) << "the lock was not held while the run worked";
    EXPECT_EQ(lockHolder(admin), std::nullopt) << "kept after the run";
}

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

// An error in the baza1 run: baza stays loaded, the run stops at the failing
// statement with the connection on baza1 and its staging table left there,
// before the bar goes back to 10, and the window stays open.
TEST(Driver, ErrorInTheBaza1RunLeavesTheConnectionOnBaza1) {
    baza::test::AdminDb admin;
    prepare(admin, "baza", Db::Fresh);
    prepare(admin, "baza1", Db::Broken);
    const auto baza1Before = tarifiRows(admin, "baza1");
    baza::test::CapturedReports reports;
    Start start(smallData());
    start.run();
    ASSERT_EQ(reports.all().size(), 1u);
    EXPECT_EQ(reports.all()[0].text, "Duplicate column name 'cs2018'");
    EXPECT_EQ(start.view.marker(), "2");
    EXPECT_EQ(start.view.bar, 20);
    EXPECT_EQ(start.view.closes, 0);
    EXPECT_EQ(start.conn.database(), "baza1");
    expectMerged(admin, "baza", smallData());
    EXPECT_EQ(tarifiRows(admin, "baza1"), baza1Before);
    EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza1.tarifa2019"),
              std::to_string(smallData().lines().size()));
}

// Each decision probe runs once per start: the baza1 run goes by the driver's
// probe of baza1 and asks no column probe of its own.
TEST(Driver, EachProbeRunsOnceBeforeTheRunItDecides) {
    baza::test::AdminDb admin;
    prepare(admin, "baza", Db::Loaded);
    prepare(admin, "baza1", Db::Fresh);
    Start start(smallData());
    baza::test::CapturedReports reports;
    const std::vector<std::string> sent = start.runLogged(admin);
    EXPECT_TRUE(reports.empty()) << (reports.empty() ? "" : reports.all()[0].text);
    ASSERT_EQ(start.conn.database(), "baza1") << "no baza1 run";
    for (const char* probe : {"qBaza1", "s1", "s2"})
        EXPECT_EQ(std::count(sent.begin(), sent.end(), loggedText(probe)), 1) << probe;
    // s2 came before the switch to baza1 and its staging.
    const auto s2At = std::find(sent.begin(), sent.end(), loggedText("s2"));
    const auto createAt = std::find(sent.begin(), sent.end(), loggedText("CreateTarifi"));
    ASSERT_NE(createAt, sent.end()) << "baza1 not staged";
    EXPECT_LT(s2At, createAt);
}

// The driver's statements over both databases, by component name, in the
// order they reach the server: the baza run, then the probe of baza1 and its
// run. The per-row statements of the walks are left out.
TEST(Driver, RunsBothDatabasesInOneOrder) {
    baza::test::AdminDb admin;
    prepare(admin, "baza", Db::Fresh);
    prepare(admin, "baza1", Db::Fresh);
    Start start(smallData());
    baza::test::CapturedReports reports;
    const std::vector<std::string> sent = start.runLogged(admin);
    EXPECT_TRUE(reports.empty()) << (reports.empty() ? "" : reports.all()[0].text);
    std::vector<std::string> names;
    for (const std::string& text : sent) {
        if (text.rfind("INSERT INTO `tarifa2019` VALUES", 0) == 0)
            names.push_back("InsertTarifi");
        else if (text.rfind(baza::joinLines(catalogue::lines("InsertNewLines")).substr(0, 200),
                            0) == 0)
            names.push_back("InsertNewLines");
        for (const char* name : {"qBaza1", "s1", "t1", "s2", "t2", "drop", "CreateTarifi", "c1",
                                 "c2", "dopolna", "q2019", "qTarifaCollation", "qStagedCount",
                                 "IndexStaging", "UpdateKnownLines"})
            if (text == loggedText(name))
                names.push_back(name);
    }
    const std::vector<std::string> run = {"drop",
                                          "CreateTarifi",
                                          "InsertTarifi",
                                          "c1",
                                          "c2",
                                          "qTarifaCollation",
                                          "qStagedCount",
                                          "IndexStaging",
                                          "UpdateKnownLines",
                                          "InsertNewLines",
                                          "drop"};
    std::vector<std::string> expected = {"qBaza1", "s1"};
    expected.insert(expected.end(), run.begin(), run.end());
    expected.push_back("s2");
    expected.insert(expected.end(), run.begin(), run.end());
    EXPECT_EQ(names, expected);
}

// A staging table left by a run that failed before c1 no longer blocks the
// next start, in either database.
struct LeftoverCase {
    const char* name;
    Db baza;
    Db baza1;
    const char* leftIn;
};

std::ostream& operator<<(std::ostream& out, const LeftoverCase& c) {
    return out << c.name;
}

class LeftoverStaging : public ::testing::TestWithParam<LeftoverCase> {};

TEST_P(LeftoverStaging, IsReplacedByAFreshOne) {
    const LeftoverCase& c = GetParam();
    baza::test::AdminDb admin;
    prepare(admin, "baza", c.baza);
    prepare(admin, "baza1", c.baza1);
    admin.exec(std::string("CREATE TABLE `") + c.leftIn +
               "`.tarifa2019 (tarifa varchar(10), em varchar(3), cs decimal(5,2) NOT NULL DEFAULT "
               "'0.00', ddv tinyint(2) unsigned DEFAULT '18') ENGINE=MyISAM");
    admin.exec(std::string("INSERT INTO `") + c.leftIn +
               "`.tarifa2019 VALUES ('5555555555','KGM',1,18),('0101210000','PCS',1,5)");

    baza::test::CapturedReports reports;
    Start start(smallData());
    start.run();
    EXPECT_TRUE(reports.empty()) << (reports.empty() ? "" : reports.all()[0].text);
    EXPECT_EQ(start.view.closes, 1);
    expectMerged(admin, c.leftIn, smallData());
    EXPECT_EQ(admin.scalar(std::string("SELECT COUNT(*) FROM `") + c.leftIn +
                           "`.tarifi WHERE tarifa='5555555555'"),
              "0");
}

INSTANTIATE_TEST_SUITE_P(Cases, LeftoverStaging,
                         ::testing::Values(LeftoverCase{"InBaza", Db::Fresh, Db::Absent, "baza"},
                                           LeftoverCase{"InBaza1", Db::Loaded, Db::Fresh, "baza1"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The release's tarifi plus lines valid in 2018 whose 2019 values differ, so
// that saving the 2018 values after part of the walk would show.
void loadInterruptFixture(baza::test::AdminDb& admin, const std::string& db) {
    admin.loadPreRelease(db);
    admin.exec(
        "INSERT INTO `" + db +
        "`.tarifi (tarifa, tar1, tar2, tar3, tar4, opis, stapka, em, "
        "ddv, y2017, y2018, vaziod, vazido) VALUES "
        "('2402201000','2402','20','10','00','Цигари',30.00,'KGM',5,1,1,'2017-01-01','2018-12-31'),"
        "('2905110000','2905','11','00','00','Метанол',1.00,'LTR',18,0,1,'2018-01-01','2018-12-31'"
        ")");
}

// tarifi of an uninterrupted load of the shipped file.
std::vector<std::vector<Value>> referenceLoad(baza::test::AdminDb& admin) {
    loadInterruptFixture(admin, "tl_reference");
    baza::Connection conn("MyConnection1", "tl_reference", baza::SqlMode::Lenient,
                          baza::test::scratchSettings());
    catalogue::statement(conn, "CreateTarifi").execute();
    baza::Statement(conn, "InsertTarifi", shippedData().insertLines()).execute();
    TariffMerge(conn).run({}, TariffMerge::StepOrder::BeforeMove);
    auto rows = tarifiRows(admin, "tl_reference");
    admin.dropDatabase("tl_reference");
    return rows;
}

size_t indexOf(const std::string& code) {
    const auto& lines = shippedData().lines();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].code == code)
            return i;
    throw std::runtime_error(code + " not in the data");
}

struct InterruptCase {
    const char* name;
    const char* db;
    Db baza;
    size_t rowsBeforeKill;
    bool indexed; // tarifi with its index on `tarifa`
};

std::ostream& operator<<(std::ostream& out, const InterruptCase& c) {
    return out << c.name;
}

class Interrupted : public ::testing::TestWithParam<InterruptCase> {};

TEST_P(Interrupted, NextStartFinishesTheLoad) {
    const InterruptCase& c = GetParam();
    baza::test::AdminDb setup;
    const auto reference = referenceLoad(setup);
    if (std::string(c.db) == "baza") {
        loadInterruptFixture(setup, "baza");
        prepare(setup, "baza1", Db::Absent);
    } else {
        prepare(setup, "baza", c.baza);
        loadInterruptFixture(setup, "baza1");
    }
    if (!c.indexed)
        setup.exec(std::string("ALTER TABLE `") + c.db + "`.tarifi DROP INDEX tarifa");

    {
        baza::test::CapturedReports reports;
        Start start(shippedData());
        // Bar changes before the walk: 10 (and for baza1 10 again); then one per row.
        const int before = std::string(c.db) == "baza" ? 1 : 2;
        start.view.onProgress = [&](int changes) {
            if (changes == before + static_cast<int>(c.rowsBeforeKill))
                ::kill(static_cast<pid_t>(baza::test::scratchServerPid()), SIGKILL);
        };
        start.run();
        ASSERT_EQ(reports.all().size(), 1u) << "the load was not cut off";
        EXPECT_EQ(start.view.closes, 0);
    }
    baza::test::scratchServer("start");

    baza::test::AdminDb admin;
    ASSERT_TRUE(columnExists(admin, c.db, "tarifi", "y2019"));
    ASSERT_TRUE(tableExists(admin, c.db, "tarifa2019"));
    const auto cut = tarifiRows(admin, c.db);
    EXPECT_NE(cut, reference) << "nothing left to finish";

    baza::test::CapturedReports reports;
    Start next(shippedData());
    next.run();
    EXPECT_TRUE(reports.empty()) << (reports.empty() ? "" : reports.all()[0].text);
    EXPECT_EQ(next.view.closes, 1);
    EXPECT_FALSE(tableExists(admin, c.db, "tarifa2019"));
    const auto finished = tarifiRows(admin, c.db);
    ASSERT_EQ(finished.size(), reference.size());
    EXPECT_TRUE(finished == reference) << "tarifi differs from an uninterrupted load";
    expectMerged(admin, c.db, shippedData());

    // A completed database is left alone from then on.
    Start third(shippedData());
    third.run();
    EXPECT_EQ(tarifiRows(admin, c.db), finished);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Interrupted,
    ::testing::Values(
        InterruptCase{"Baza", "baza", Db::Fresh, indexOf("2905110000") + 500, true},
        InterruptCase{"Baza1", "baza1", Db::Loaded, indexOf("2905110000") + 1, true},
        InterruptCase{"BazaWithoutIndex", "baza", Db::Fresh, indexOf("2905110000") + 500, false},
        InterruptCase{"Baza1WithoutIndex", "baza1", Db::Loaded, indexOf("2905110000") + 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Cut off between the new columns and the first merged row: the 2018 values
// are saved on the next start.
TEST(Interrupted, AfterTheNewColumnsSavesThe2018Values) {
    baza::test::AdminDb admin;
    const auto reference = referenceLoad(admin);
    loadInterruptFixture(admin, "baza");
    prepare(admin, "baza1", Db::Absent);
    admin.exec("ALTER TABLE baza.tarifi ADD COLUMN y2019 int(1) NOT NULL, "
               "ADD COLUMN cs2018 decimal(5,2) NOT NULL, ADD COLUMN em2018 char(3) NOT NULL");
    admin.exec("CREATE TABLE baza.tarifa2019 (tarifa varchar(10)) ENGINE=MyISAM");

    baza::test::CapturedReports reports;
    Start start(shippedData());
    start.run();
    EXPECT_TRUE(reports.empty()) << (reports.empty() ? "" : reports.all()[0].text);
    EXPECT_TRUE(tarifiRows(admin, "baza") == reference);
    EXPECT_EQ(
        admin.scalar("SELECT CONCAT(cs2018, em2018) FROM baza.tarifi WHERE tarifa='2402201000'"),
        "30.00KGM");
}

} // namespace
