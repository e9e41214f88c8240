// What a run that did not finish leaves behind: a staging table of a run that
// failed before c1, and a load cut off by the server going down, which the
// next start finishes.
#include "loader_fixture.h"
#include "tariff_test_util.h"

#include <baza_data/connection.h>
#include <captured_reports.h>
#include <catalogue.h>

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <stdexcept>

using baza::Value;
using namespace tariffload;
using namespace tariffload::test;

namespace {

// A staging table left by a run that failed before c1 no longer blocks the
// next start, in either database.
struct LeftoverCase {
    const char* name;
    Db baza;
    Db baza1;
    // The database that gets the old staging table; it has to be one this start loads, since
    // expectMerged() is checked there.
    const char* leftIn;
};

// GoogleTest prints a failing case through this operator, so the case's name appears instead of
// its raw bytes.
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
    // These rows differ from a fresh staging: 5555555555 serves as a tracer that must not reach
    // tarifi, which the count at the end of the test checks.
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

// Each case leaves exactly one database to load, the one holding the leftover: InBaza has no
// baza1, and InBaza1 has baza already loaded.
INSTANTIATE_TEST_SUITE_P(Cases, LeftoverStaging,
                         ::testing::Values(LeftoverCase{"InBaza", Db::Fresh, Db::Absent, "baza"},
                                           LeftoverCase{"InBaza1", Db::Loaded, Db::Fresh, "baza1"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The release's tarifi plus lines valid in 2018 whose 2019 values differ, so
// that saving the 2018 values after part of the walk would show.
void loadInterruptFixture(baza::test::AdminDb& admin, const std::string& db) {
    admin.loadPreRelease(db);
    // 2402201000 is checked by value in the last test (30.00 and KGM), and the position of
    // 2905110000 in the shipped data sets where the interrupted cases cut the load. Changing
    // either line means changing those places too.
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
    // Stages and merges by hand in a database of its own, without Loader, so the result to compare
    // with does not depend on the driver under test. The rows are read before the database is
    // dropped again.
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

// Gives the zero-based position of the code in the shipped data. It is called while the case list
// is built, so a missing code throws there instead of giving a wrong cut point.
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
    // Used only when db is baza1; the baza cases load the interrupt fixture into baza whatever
    // this says.
    Db baza;
    // Counted in bar steps after the walk begins, not in bar positions.
    size_t rowsBeforeKill;
    bool indexed; // tarifi with its index on `tarifa`
};

std::ostream& operator<<(std::ostream& out, const InterruptCase& c) {
    return out << c.name;
}

// The parameterised cases are registered under Cases/Interrupted, so the plain TEST at the end
// with the same suite name does not clash with them.
class Interrupted : public ::testing::TestWithParam<InterruptCase> {};

TEST_P(Interrupted, NextStartFinishesTheLoad) {
    const InterruptCase& c = GetParam();
    baza::test::AdminDb setup;
    // Taken first, while the server is still up and before the test databases are touched.
    const auto reference = referenceLoad(setup);
    if (std::string(c.db) == "baza") {
        loadInterruptFixture(setup, "baza");
        prepare(setup, "baza1", Db::Absent);
    } else {
        prepare(setup, "baza", c.baza);
        loadInterruptFixture(setup, "baza1");
    }
    // The reference keeps its index, so these cases also require the same rows in the same order
    // without one.
    if (!c.indexed)
        setup.exec(std::string("ALTER TABLE `") + c.db + "`.tarifi DROP INDEX tarifa");

    {
        baza::test::CapturedReports reports;
        Start start(shippedData());
        // Bar changes before the walk: 10 (and for baza1 10 again); then one per row.
        const int before = std::string(c.db) == "baza" ? 1 : 2;
        // The view calls this synchronously from within the load, and its counter grows by one a
        // call, so the equality matches once. With baza, before is 1: if 2905110000 stood at
        // position 2000, rowsBeforeKill would be 2500 and the kill would come at change 2501.
        // SIGKILL cannot be caught, so the server gets no orderly shutdown.
        start.view.onProgress = [&](int changes) {
            if (changes == before + static_cast<int>(c.rowsBeforeKill))
                ::kill(static_cast<pid_t>(baza::test::scratchServerPid()), SIGKILL);
        };
        start.run();
        ASSERT_EQ(reports.all().size(), 1u) << "the load was not cut off";
        EXPECT_EQ(start.view.closes, 0);
    }
    // The block above has already destroyed the interrupted start and its connection. The server
    // must be up again before anything connects, and a new AdminDb is needed because the one in
    // setup lost its session with the kill.
    baza::test::scratchServer("start");

    baza::test::AdminDb admin;
    // The state that matters here: y2019 already exists although the load is incomplete, and the
    // staging table is still there. Without both, the cut came at another stage and the rest would
    // test something else.
    ASSERT_TRUE(columnExists(admin, c.db, "tarifi", "y2019"));
    ASSERT_TRUE(tableExists(admin, c.db, "tarifa2019"));
    const auto cut = tarifiRows(admin, c.db);
    // If the cut rows already equalled the reference, the next start would have nothing to prove.
    EXPECT_NE(cut, reference) << "nothing left to finish";

    baza::test::CapturedReports reports;
    Start next(shippedData());
    next.run();
    EXPECT_TRUE(reports.empty()) << (reports.empty() ? "" : reports.all()[0].text);
    EXPECT_EQ(next.view.closes, 1);
    EXPECT_FALSE(tableExists(admin, c.db, "tarifa2019"));
    const auto finished = tarifiRows(admin, c.db);
    ASSERT_EQ(finished.size(), reference.size());
    // Compared inside EXPECT_TRUE so that a difference gives the short message, not a printout of
    // both whole tables.
    EXPECT_TRUE(finished == reference) << "tarifi differs from an uninterrupted load";
    expectMerged(admin, c.db, shippedData());

    // A completed database is left alone from then on.
    Start third(shippedData());
    third.run();
    EXPECT_EQ(tarifiRows(admin, c.db), finished);
}

// The baza1 cases need baza Loaded: its run then adds no row steps, which keeps the count before
// the baza1 walk at 2. They cut at the step of 2905110000 itself, position plus one, while the
// baza cases go 500 steps past its position.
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
    // Built by hand instead of by a kill. The new NOT NULL columns start as 0, 0.00 and an empty
    // string in the existing rows, so no line is marked for 2019 and no 2018 value is saved yet.
    admin.exec("ALTER TABLE baza.tarifi ADD COLUMN y2019 int(1) NOT NULL, "
               "ADD COLUMN cs2018 decimal(5,2) NOT NULL, ADD COLUMN em2018 char(3) NOT NULL");
    // Only the tarifa column exists here, so the load cannot take rates or units from this table
    // and has to stage again.
    admin.exec("CREATE TABLE baza.tarifa2019 (tarifa varchar(10)) ENGINE=MyISAM");

    baza::test::CapturedReports reports;
    Start start(shippedData());
    start.run();
    EXPECT_TRUE(reports.empty()) << (reports.empty() ? "" : reports.all()[0].text);
    EXPECT_TRUE(tarifiRows(admin, "baza") == reference);
    // The stapka and em that the fixture inserted, 30.00 and KGM, must end up in cs2018 and
    // em2018; the 2019 values there would mean they were saved too late.
    EXPECT_EQ(
        admin.scalar("SELECT CONCAT(cs2018, em2018) FROM baza.tarifi WHERE tarifa='2402201000'"),
        "30.00KGM");
}

} // namespace
