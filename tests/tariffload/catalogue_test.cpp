// The loader's fixed SQL texts, line for line and blank for blank, and what
// the staging create does on the scratch server.
#include "tariff_test_util.h"

#include <baza_data/connection.h>
#include <baza_data/db_error.h>
#include <baza_data/statement.h>
#include <catalogue.h>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tariffload;

namespace {

struct TextCase {
    const char* name;
    catalogue::Lines expected;
};

const std::vector<TextCase> textCases = {
    {"CreateTarifi",

     {"CREATE TABLE `tarifa2019` (", "  `tarifa` varchar(10) default NULL,",
      "  `em` varchar(3) default NULL,", "  `cs` decimal(5,2) NOT NULL default '0.00',",
      "  `ddv` tinyint(2) unsigned default '18'", ") ENGINE=MyISAM DEFAULT CHARSET=cp1251 "}},
    {"drop", {"drop table if exists tarifa2019"}},
    {"c1",

     {"ALTER TABLE `tarifi`", "  ADD COLUMN `y2019` int(1) NOT NULL,",
      "  ADD COLUMN `cs2018` decimal(5,2) NOT NULL,", "  ADD COLUMN `em2018` char(3) NOT NULL"}},
    {"c2", {"UPDATE tarifi", "SET cs2018=stapka, em2018=em", "where y2018=1"}},
    {"dopolna", {"select *", "from tarifa2019"}},
    {"dopolna1", {"select *", "from tarifi", "where tarifa=:tar"}},
    {"c",

     {"insert into tarifi",
      "(tar1, tar2, tar3, tar4, opis, stapka, em, tarifa, ddv, y2006, y2007, y2008, y2009, y2010, "
      "y2011, y2012, y2013, y2014, ",
      "y2015, y2016, y2017, y2018, y2019, vaziod, vazido)",
      "values (:t1, :t2, :t3, :t4, :op, :st, :e, :tar, :ddv_, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
      "0, 1, '2019-01-01', '2019-12-31')"}},
    // The merge's own reads: the collation of `tarifa`, a row already merged.
    {"qTarifaCollation",
     {"SELECT collation_name", "FROM information_schema.columns",
      "WHERE table_schema=DATABASE() AND table_name='tarifi' AND column_name='tarifa'"}},
    {"q2019", {"select tarifa", "from tarifi", "where y2019=1", "limit 1"}},
    {"qBaza1",

     {"SELECT *", "FROM information_schema.schemata", "WHERE schema_name='baza1'"}},
    {"s1",

     {"SELECT *", "FROM information_schema.columns",
      "WHERE table_schema='baza' AND table_name='tarifi' AND column_name='y2019'"}},
    {"s2",

     {"SELECT *", "FROM information_schema.columns",
      "WHERE table_schema='baza1' AND table_name='tarifi' AND column_name='y2019'"}},
    {"t1",

     {"SELECT *", "FROM information_schema.columns",
      "WHERE table_schema='baza' AND table_name='tarifa2019'"}},
    {"t2",

     {"SELECT *", "FROM information_schema.columns",
      "WHERE table_schema='baza1' AND table_name='tarifa2019'"}},
};

TEST(Catalogue, TextsStandLineForLine) {
    for (const TextCase& t : textCases) {
        const catalogue::Lines& lines = catalogue::lines(t.name);
        ASSERT_EQ(lines.size(), t.expected.size()) << t.name;
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i], t.expected[i]) << t.name << " line " << i + 1;
    }
}

// A name that is no component is refused, the fill's too: it is made from
// the data, not held in the catalogue.
TEST(Catalogue, RefusesANameThatIsNoComponent) {
    for (const char* name : {"InsertTarifi", "nosuch", "C1", ""})
        EXPECT_THROW(catalogue::lines(name), std::out_of_range) << name;
}

struct ParamCase {
    const char* name;
    std::vector<std::string> parameters;
};

TEST(Catalogue, ParametersStandInTheirOrder) {
    baza::Connection conn("MyConnection1", "baza", baza::SqlMode::Lenient,
                          baza::test::scratchSettings());
    const std::vector<ParamCase> cases = {
        {"dopolna1", {"tar"}},
        {"c", {"t1", "t2", "t3", "t4", "op", "st", "e", "tar", "ddv_"}},
        {"c1", {}},
        {"CreateTarifi", {}}};
    for (const ParamCase& p : cases) {
        const baza::Statement s = catalogue::statement(conn, p.name);
        EXPECT_EQ(s.name(), p.name);
        EXPECT_EQ(s.parameterNames(), p.parameters) << p.name;
        EXPECT_EQ(s.text().find('\n'),
                  s.lines().size() > 1 ? s.lines()[0].size() + 1 : std::string::npos)
            << p.name;
    }
}

// The create is unconditional: a second one on the same database fails with
// the server's message and leaves the staged rows as they were.
TEST(Catalogue, CreateTarifiFailsWhenTheStagingTableIsThere) {
    baza::test::AdminDb admin;
    admin.recreateDatabase("tl_catalogue");
    baza::Connection conn("MyConnection1", "tl_catalogue", baza::SqlMode::Lenient,
                          baza::test::scratchSettings());
    baza::Statement create = catalogue::statement(conn, "CreateTarifi");
    create.execute();
    admin.exec("INSERT INTO tl_catalogue.tarifa2019 (tarifa, em) VALUES ('0101210000', 'PCS')");
    EXPECT_EQ(admin.scalar("SELECT CONCAT(cs, '/', ddv) FROM tl_catalogue.tarifa2019"), "0.00/18");
    try {
        create.execute();
        FAIL() << "second create accepted";
    } catch (const baza::DbError& e) {
        EXPECT_STREQ(e.what(), "Table 'tarifa2019' already exists");
    }
    EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM tl_catalogue.tarifa2019"), "1");
    EXPECT_EQ(
        admin.scalar("SELECT CONCAT(engine, '/', table_collation) FROM information_schema.tables "
                     "WHERE table_schema='tl_catalogue' AND table_name='tarifa2019'"),
        "MyISAM/cp1251_general_ci");
    catalogue::statement(conn, "drop").execute();
    EXPECT_FALSE(tariffload::test::tableExists(admin, "tl_catalogue", "tarifa2019"));
    catalogue::statement(conn, "drop").execute(); // "if exists": no error when gone
    admin.dropDatabase("tl_catalogue");
}

} // namespace
