// The driver over baza and baza1: which database is loaded, the marker, the
// bar, the close, and the statements each run sends in their order.
#include "loader_fixture.h"
#include "tariff_test_util.h"

#include <baza_data/sql_text.h>
#include <captured_reports.h>
#include <catalogue.h>
#include <general_log.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

using baza::Value;
using namespace tariffload;
using namespace tariffload::test;

namespace {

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
        for (const char* name :
             {"qBaza1", "s1", "t1", "s2", "t2", "drop", "CreateTarifi", "c1", "c2", "dopolna",
              "q2019", "qTarifaCollation", "qStagedCount", "IndexStaging", "UpdateKnownLines"})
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

} // namespace
