// The staging table and the merge into tarifi, on the scratch server: the
// merge cases against a small data file (under the C locale and a decimal-comma
// one), and the shipped file merged whole.
#include "tariff_test_util.h"

#include <catalogue.h>
#include <connection.h>
#include <db_error.h>
#include <statement.h>
#include <tariff_merge.h>

#include <gtest/gtest.h>

#include <QLocale>

#include <set>

#include <clocale>

using baza::Value;
using namespace tariffload;
using namespace tariffload::test;

namespace {

// Staging as the loader does it, with its statements.
void stage(baza::Connection& conn, const TariffData& data) {
    baza::Statement(conn, "drop", catalogue::drop).execute();
    baza::Statement(conn, "CreateTarifi", catalogue::CreateTarifi).execute();
    baza::Statement(conn, "InsertTarifi", data.insertLines()).execute();
}

class LocaleGuard {
  public:
    explicit LocaleGuard(const std::string& name) {
        saved_ = std::setlocale(LC_ALL, nullptr);
        if (name != "C") {
            ok_ = std::setlocale(LC_ALL, name.c_str()) != nullptr;
            QLocale::setDefault(QLocale(QLocale::Macedonian));
        }
    }
    ~LocaleGuard() {
        std::setlocale(LC_ALL, saved_.c_str());
        QLocale::setDefault(QLocale::c());
    }
    bool ok() const { return ok_; }

  private:
    std::string saved_;
    bool ok_ = true;
};

TEST(Staging, FillHoldsTheWholeDataSetWithExactValues) {
    baza::test::AdminDb admin;
    admin.recreateDatabase("tl_stage");
    baza::Connection conn("MyConnection1", "tl_stage", baza::SqlMode::Lenient,
                          baza::test::scratchSettings());
    stage(conn, shippedData());
    EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM tl_stage.tarifa2019"), "10705");
    EXPECT_EQ(admin.scalar("SELECT COUNT(DISTINCT tarifa) FROM tl_stage.tarifa2019"), "10705");
    EXPECT_EQ(admin.scalar("SELECT tarifa FROM tl_stage.tarifa2019 LIMIT 1"), "0101210000");
    // Every staged row as the file has it, the rates as decimal(5,2) reads them.
    const auto rows = admin.rows("SELECT tarifa, em, cs, ddv FROM tl_stage.tarifa2019");
    ASSERT_EQ(rows.size(), shippedData().lines().size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const TariffLine& l = shippedData().lines()[i];
        ASSERT_EQ(rows[i], (std::vector<Value>{l.code, l.unit, asDecimal(l.rate), l.vat})) << i;
    }
    EXPECT_EQ(admin.scalar("SELECT cs FROM tl_stage.tarifa2019 WHERE tarifa='2905110000'"), "5.50");
    EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM tl_stage.tarifa2019 WHERE cs=17.5"), "393");
    admin.dropDatabase("tl_stage");
}

// A tarifi row after the merge, by its fixture id.
struct Kept {
    const char* why;
    int id;
    std::vector<Value> expected; // stapka, em, ddv, y2019, cs2018, em2018, vaziod, vazido, opis
};

// A row the merge adds.
struct Added {
    const char* code;
    std::vector<Value> expected; // tar1..tar4, opis, stapka, em, ddv, y2019, vaziod, vazido
};

const std::vector<Kept> keptCases = {
    {"code held twice, first row (not valid in 2018)",
     1,
     {"0.00", "PCS", "5", "1", "0.00", "", "2006-01-01", "2019-12-31",
      "Чистокрвни приплодни коњи"}},
    {"code held twice, second row (valid in 2018)",
     2,
     {"0.00", "PCS", "5", "1", "0.00", "PCS", "2018-01-01", "2019-12-31",
      "Чистокрвни приплодни коњи"}},
    {"code not in the data set, valid in 2018",
     3,
     {"3.00", "KGM", "18", "0", "3.00", "KGM", "2006-01-01", "2018-12-31", "Машини, останато"}},
    {"code not in the data set, not valid in 2018",
     4,
     {"4.00", "PCS", "5", "0", "0.00", "", "2012-01-01", "2013-12-31", "Укинат тарифен број"}},
    {"2018 line in the data set, 17.5 over 12",
     5,
     {"17.50", "KGM", "18", "1", "12.00", "PCS", "2015-01-01", "2019-12-31",
      "Машки панталони од деним"}},
    {"VAT 5 over 18",
     6,
     {"10.00", "KGM", "5", "1", "10.00", "LTR", "2016-01-01", "2019-12-31", "Млеко"}},
};

const std::vector<Added> addedCases = {
    {"0106190058",
     {"0106", "19", "00", "58", "тарифа 2019", "17.50", "KGM", "18", "1", "2019-01-01",
      "2019-12-31"}},
    {"9706000000",
     {"9706", "00", "00", "00", "тарифа 2019", "7.00", "KGM", "18", "1", "2019-01-01",
      "2019-12-31"}},
};

class Merge : public ::testing::TestWithParam<std::string> {};

TEST_P(Merge, WritesTheStagedLinesOverTarifi) {
    baza::test::AdminDb admin;
    loadMergeFixture(admin, "tl_merge");
    const auto before = tarifiRows(admin, "tl_merge");
    baza::Connection conn("MyConnection1", "tl_merge", baza::SqlMode::Lenient,
                          baza::test::scratchSettings());
    stage(conn, smallData());

    LocaleGuard locale(GetParam());
    ASSERT_TRUE(locale.ok()) << GetParam();
    TariffMerge merge(conn);
    int steps = 0;
    merge.run([&] { ++steps; }, TariffMerge::StepOrder::BeforeMove);
    EXPECT_EQ(steps, static_cast<int>(smallData().lines().size()));

    for (const Kept& k : keptCases) {
        const auto rows = admin.rows("SELECT stapka, em, ddv, y2019, cs2018, em2018, vaziod, "
                                     "vazido, opis FROM tl_merge.tarifi "
                                     "WHERE id=" +
                                     std::to_string(k.id));
        ASSERT_EQ(rows.size(), 1u) << k.why;
        EXPECT_EQ(rows[0], k.expected) << k.why;
    }
    for (const Added& a : addedCases) {
        const auto rows = admin.rows(
            "SELECT tar1, tar2, tar3, tar4, opis, stapka, em, ddv, y2019, vaziod, vazido, "
            "y2006+y2007+y2008+y2009+y2010+y2011+y2012+y2013+y2014+y2015+y2016+y2017+y2018, "
            "cs2018, em2018 FROM tl_merge.tarifi WHERE tarifa='" +
            std::string(a.code) + "'");
        ASSERT_EQ(rows.size(), 1u) << a.code;
        std::vector<Value> expected = a.expected;
        expected.insert(expected.end(), {"0", "0.00", ""});
        EXPECT_EQ(rows[0], expected) << a.code;
    }
    EXPECT_EQ(tarifiRows(admin, "tl_merge").size(), before.size() + addedCases.size());
    expectMerged(admin, "tl_merge", smallData(), false);
}

INSTANTIATE_TEST_SUITE_P(Locales, Merge, ::testing::Values("C", "mk_MK.UTF-8"),
                         [](const auto& info) { return info.param == "C" ? "C" : "Macedonian"; });

TEST(Merge, StopsAtC1WhenTarifiAlreadyHasANewColumn) {
    baza::test::AdminDb admin;
    loadMergeFixture(admin, "tl_merge");
    admin.exec("ALTER TABLE tl_merge.tarifi ADD COLUMN cs2018 decimal(5,2) NOT NULL");
    const auto before = tarifiRows(admin, "tl_merge");
    baza::Connection conn("MyConnection1", "tl_merge", baza::SqlMode::Lenient,
                          baza::test::scratchSettings());
    stage(conn, smallData());
    TariffMerge merge(conn);
    int steps = 0;
    EXPECT_THROW(merge.run([&] { ++steps; }, TariffMerge::StepOrder::BeforeMove), baza::DbError);
    EXPECT_EQ(steps, 0);
    EXPECT_FALSE(columnExists(admin, "tl_merge", "tarifi", "y2019"));
    EXPECT_EQ(tarifiRows(admin, "tl_merge"), before);
}

TEST(Merge, ShippedFileOverTheReleaseTarifi) {
    baza::test::AdminDb admin;
    admin.loadPreRelease("tl_full");
    const auto before = tarifiRows(admin, "tl_full");
    std::set<std::string> known;
    for (const auto& row : admin.rows("SELECT DISTINCT tarifa FROM tl_full.tarifi"))
        known.insert(*row[0]);
    size_t added = 0;
    for (const TariffLine& l : shippedData().lines())
        added += known.count(l.code) ? 0 : 1;

    baza::Connection conn("MyConnection1", "tl_full", baza::SqlMode::Lenient,
                          baza::test::scratchSettings());
    stage(conn, shippedData());
    TariffMerge merge(conn);
    merge.run({}, TariffMerge::StepOrder::AfterMove);
    baza::Statement(conn, "drop", catalogue::drop).execute();

    EXPECT_EQ(tarifiRows(admin, "tl_full").size(), before.size() + added);
    EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM tl_full.tarifi WHERE opis='тарифа 2019'"),
              std::to_string(added));
    expectMerged(admin, "tl_full", shippedData());
    admin.dropDatabase("tl_full");
}

} // namespace
