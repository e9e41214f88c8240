// The staging table and the merge into tarifi, on the scratch server: the
// merge cases against a small data file (under the C locale and a decimal-comma
// one), and the shipped file merged whole.
#include "tariff_test_util.h"

#include <baza_data/connection.h>
#include <baza_data/db_error.h>
#include <baza_data/statement.h>
#include <catalogue.h>
#include <tariff_merge.h>

#include <gtest/gtest.h>

#include <QLocale>

#include <set>

#include <strings.h>

#include <clocale>

using baza::Value;
using namespace tariffload;
using namespace tariffload::test;

namespace {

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
    catalogue::statement(conn, "drop").execute();

    EXPECT_EQ(tarifiRows(admin, "tl_full").size(), before.size() + added);
    EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM tl_full.tarifi WHERE opis='тарифа 2019'"),
              std::to_string(added));
    expectMerged(admin, "tl_full", shippedData());
    admin.dropDatabase("tl_full");
}

// tarifi of the merge cases with what an installation also holds: a code
// stored with a trailing blank (and one held twice, with and without it), a
// row without a code and one with an empty code; then with or without its
// index on `tarifa`, and `tarifa` under the staging column's collation or under
// cp1251_bin, where the merge asks the server code by code as it always did.
struct TarifiShape {
    const char* name;
    bool indexed;
    const char* collation;
};

void loadShapedFixture(baza::test::AdminDb& admin, const std::string& db,
                       const TarifiShape& shape) {
    loadMergeFixture(admin, db);
    // Wider than the codes, so that a trailing blank is kept.
    admin.exec("ALTER TABLE `" + db + "`.tarifi MODIFY tarifa varchar(11) COLLATE " +
               shape.collation + " DEFAULT NULL");
    if (!shape.indexed)
        admin.exec("ALTER TABLE `" + db + "`.tarifi DROP INDEX tarifa");
    admin.exec("INSERT INTO `" + db +
               "`.tarifi (id, tarifa, opis, stapka, em, ddv, y2018, vaziod, vazido) VALUES "
               "(7, '9706000000 ', 'Антиквитети', 5.00, 'KGM', 18, 1, '2010-01-01', '2018-12-31'),"
               "(8, NULL, 'Без тарифа', 1.00, 'PCS', 18, 1, '2010-01-01', '2018-12-31'),"
               "(9, '', 'Празна тарифа', 2.00, 'PCS', 18, 0, '2010-01-01', '2018-12-31'),"
               "(10, '0401100000 ', 'Млеко, втор ред', 9.00, 'LTR', 18, 1, '2016-01-01', "
               "'2018-12-31')");
    ASSERT_EQ(admin.scalar("SELECT COUNT(*) FROM `" + db + "`.tarifi WHERE tarifa LIKE '% '"), "2");
}

struct MergeOutcome {
    std::vector<std::vector<Value>> rows;
    std::vector<std::string> writes; // UPDATE and INSERT statements as the server got them
};

MergeOutcome mergeInto(baza::test::AdminDb& admin, const TarifiShape& shape) {
    loadShapedFixture(admin, "tl_shape", shape);
    if (testing::Test::HasFatalFailure())
        return {};
    baza::Connection conn("MyConnection1", "tl_shape", baza::SqlMode::Lenient,
                          baza::test::scratchSettings());
    stage(conn, smallData());
    TariffMerge merge(conn);
    merge.extend();
    MergeOutcome out;
    for (const std::string& sent :
         statementsSentDuring(admin, [&] { merge.walk({}, TariffMerge::StepOrder::BeforeMove); })) {
        const std::string head = sent.substr(0, 6);
        if (strcasecmp(head.c_str(), "update") == 0 || strcasecmp(head.c_str(), "insert") == 0)
            out.writes.push_back(sent);
    }
    out.rows = tarifiRows(admin, "tl_shape");
    admin.dropDatabase("tl_shape");
    return out;
}

// Row for row, `id` included: the set-based merge gives the same result
// whether or not tarifi has its index, and the same as the merge that asks the
// server for the rows of each code (write for write in the same order with and
// without the index).
TEST(Merge, WithoutTheIndexEqualsWithItAndTheQueryByCode) {
    baza::test::AdminDb admin;
    const TarifiShape reference{"by code, with the index", true, "cp1251_bin"};
    const MergeOutcome expected = mergeInto(admin, reference);
    ASSERT_FALSE(expected.writes.empty());
    // The trailing-blank rows took the 2019 values; no code was added twice.
    const auto byId = [&](int id) {
        for (const auto& row : expected.rows)
            if (row[0] == std::to_string(id))
                return row;
        return std::vector<Value>{};
    };
    for (int id : {7, 10})
        EXPECT_NE(std::find(byId(id).begin(), byId(id).end(), Value("2019-12-31")), byId(id).end())
            << id;
    size_t added = 0;
    for (const auto& row : expected.rows)
        added += row[6] == Value("тарифа 2019") ? 1 : 0;
    EXPECT_EQ(added, 1u) << "only 0106190058 is new";

    for (const TarifiShape& shape :
         {TarifiShape{"by code, without the index", false, "cp1251_bin"},
          TarifiShape{"with the index", true, "cp1251_general_ci"},
          TarifiShape{"without the index", false, "cp1251_general_ci"}}) {
        SCOPED_TRACE(shape.name);
        const MergeOutcome got = mergeInto(admin, shape);
        EXPECT_EQ(got.rows, expected.rows);
        if (std::string(shape.collation) == "cp1251_bin")
            EXPECT_EQ(got.writes, expected.writes);
        else { // set-based: the known lines in one statement, the new ones in another
            ASSERT_EQ(got.writes.size(), 2u);
            EXPECT_EQ(got.writes[0], baza::joinLines(catalogue::lines("UpdateKnownLines")));
            EXPECT_EQ(got.writes[1].rfind(catalogue::lines("InsertNewLines")[0], 0), 0u);
        }
    }
}

// A staged code matches exactly the rows that `where tarifa=:tar` matches on
// the server: for every byte after the code, or in place of one of its digits.
TEST(Merge, MatchesTheRowsThatTheServerComparesEqual) {
    baza::test::AdminDb admin;
    loadMergeFixture(admin, "tl_match");
    admin.exec("ALTER TABLE tl_match.tarifi DROP INDEX tarifa, MODIFY tarifa varchar(12) DEFAULT "
               "NULL");
    admin.exec("DELETE FROM tl_match.tarifi");
    admin.exec("INSERT INTO tl_match.tarifi (tarifa) WITH RECURSIVE b(n) AS (SELECT 0 UNION ALL "
               "SELECT n + 1 FROM b WHERE n < 255) "
               "SELECT CONVERT(CONCAT('0101210000', CHAR(n)) USING cp1251) FROM b UNION ALL "
               "SELECT CONVERT(CONCAT('040', CHAR(n), '100000') USING cp1251) FROM b UNION ALL "
               "SELECT '0101210000  ' UNION ALL SELECT ' 0101210000'");
    const auto matchedBy = [&](const std::string& where) {
        std::set<std::string> ids;
        for (const auto& row : admin.rows("SELECT id FROM tl_match.tarifi WHERE " + where))
            ids.insert(*row[0]);
        return ids;
    };
    const std::set<std::string> serverMatches =
        matchedBy("tarifa='0101210000' OR tarifa='0401100000'");
    ASSERT_EQ(serverMatches.size(), 3u) << "the code with one and with two blanks, and 0401100000";

    baza::Connection conn("MyConnection1", "tl_match", baza::SqlMode::Lenient,
                          baza::test::scratchSettings());
    stage(conn, smallData());
    TariffMerge(conn).run({}, TariffMerge::StepOrder::BeforeMove);
    EXPECT_EQ(matchedBy("y2019=1 AND opis IS NULL"), serverMatches);
    admin.dropDatabase("tl_match");
}

// Under a collation whose rule the merge does not know, the server decides:
// under utf8mb4_unicode_ci full-width digits compare equal to the staged code.
TEST(Merge, UnderAnotherCollationTheServerDecidesTheMatch) {
    baza::test::AdminDb admin;
    loadMergeFixture(admin, "tl_unicode");
    admin.exec("ALTER TABLE tl_unicode.tarifi MODIFY tarifa varchar(10) CHARACTER SET utf8mb4 "
               "COLLATE utf8mb4_unicode_ci DEFAULT NULL");
    admin.exec("INSERT INTO tl_unicode.tarifi (id, tarifa, stapka, em, ddv, y2018) VALUES "
               "(7, '９７０６００００００', 1.00, 'PCS', 18, 0)");
    baza::Connection conn("MyConnection1", "tl_unicode", baza::SqlMode::Lenient,
                          baza::test::scratchSettings());
    stage(conn, smallData());
    TariffMerge(conn).run({}, TariffMerge::StepOrder::BeforeMove);
    EXPECT_EQ(admin.rows("SELECT stapka, em, y2019 FROM tl_unicode.tarifi WHERE id=7"),
              (std::vector<std::vector<Value>>{{"7.00", "KGM", "1"}}));
    EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM tl_unicode.tarifi WHERE tarifa='9706000000'"), "1")
        << "9706000000 added although a row matches it";
    admin.dropDatabase("tl_unicode");
}

} // namespace
