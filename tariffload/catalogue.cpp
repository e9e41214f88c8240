#include "catalogue.h"

#include <baza_data/sql_text.h>

#include <stdexcept>

namespace tariffload::catalogue {
namespace {

struct Entry {
    std::string name;
    Lines lines;
};

// The staging table, the merge into tarifi, the probes.
std::vector<Entry> build() {
    // "Is this there?" in `baza`: the column y2019 of tarifi, the staging table.
    const Lines columnProbe = {
        "SELECT *",
        "FROM information_schema.columns",
        "WHERE table_schema='baza' AND table_name='tarifi' AND column_name='y2019'",
    };
    const Lines stagingProbe = {
        "SELECT *",
        "FROM information_schema.columns",
        "WHERE table_schema='baza' AND table_name='tarifa2019'",
    };
    return {
        // Staging table.
        {"CreateTarifi",
         {
             "CREATE TABLE `tarifa2019` (",
             "  `tarifa` varchar(10) default NULL,",
             "  `em` varchar(3) default NULL,",
             "  `cs` decimal(5,2) NOT NULL default '0.00',",
             "  `ddv` tinyint(2) unsigned default '18'",
             ") ENGINE=MyISAM DEFAULT CHARSET=cp1251 ",
         }},
        {"drop", {"drop table if exists tarifa2019"}},

        // Merge into tarifi: the new columns, the 2018 values saved, the
        // staged rows, the rows of one code, the insert of a new line.
        {"c1",
         {
             "ALTER TABLE `tarifi`",
             "  ADD COLUMN `y2019` int(1) NOT NULL,",
             "  ADD COLUMN `cs2018` decimal(5,2) NOT NULL,",
             "  ADD COLUMN `em2018` char(3) NOT NULL",
         }},
        {"c2",
         {
             "UPDATE tarifi",
             "SET cs2018=stapka, em2018=em",
             "where y2018=1",
         }},
        {"dopolna", {"select *", "from tarifa2019"}},
        {"dopolna1", {"select *", "from tarifi", "where tarifa=:tar"}},
        {"c",
         {
             "insert into tarifi",
             "(tar1, tar2, tar3, tar4, opis, stapka, em, tarifa, ddv, y2006, y2007, y2008, "
             "y2009, y2010, y2011, y2012, y2013, y2014, ",
             "y2015, y2016, y2017, y2018, y2019, vaziod, vazido)",
             "values (:t1, :t2, :t3, :t4, :op, :st, :e, :tar, :ddv_, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
             "0, 0, 0, 0, 1, '2019-01-01', '2019-12-31')",
         }},
        // The same merge set-based, where `tarifa` compares under the staging
        // column's collation: the staged codes indexed (a tarifi without its
        // index is then joined by a look-up per row, not a scan), the rows of
        // the staged codes updated, then the codes that tarifi lacks inserted,
        // in the order they are staged (read in the table's order, the index
        // left aside; tarifi's codes gathered once for the look-ups).
        {"IndexStaging", {"ALTER TABLE `tarifa2019` ADD KEY IF NOT EXISTS `tarifa` (`tarifa`)"}},
        {"UpdateKnownLines",
         {
             "UPDATE tarifi",
             "JOIN tarifa2019 ON tarifi.tarifa=tarifa2019.tarifa",
             "SET tarifi.stapka=tarifa2019.cs, tarifi.em=tarifa2019.em, "
             "tarifi.ddv=tarifa2019.ddv,",
             "  tarifi.y2019=1, tarifi.vazido='2019-12-31'",
         }},
        {"InsertNewLines",
         {
             "insert into tarifi",
             "(tar1, tar2, tar3, tar4, opis, stapka, em, tarifa, ddv, y2006, y2007, y2008, "
             "y2009, y2010, y2011, y2012, y2013, y2014, ",
             "y2015, y2016, y2017, y2018, y2019, vaziod, vazido)",
             "select SUBSTRING(s.tarifa, 1, 4), SUBSTRING(s.tarifa, 5, 2), "
             "SUBSTRING(s.tarifa, 7, 2), SUBSTRING(s.tarifa, 9, 2),",
             "  :op, s.cs, s.em, s.tarifa, s.ddv, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, "
             "'2019-01-01', '2019-12-31'",
             "from tarifa2019 s IGNORE INDEX (tarifa)",
             "where s.tarifa is null",
             "  or s.tarifa not in (select t.tarifa from tarifi t where t.tarifa is not null)",
         }},
        {"qStagedCount", {"select count(*) AS staged", "from tarifa2019"}},
        // The collation under which `tarifa` compares.
        {"qTarifaCollation",
         {
             "SELECT collation_name",
             "FROM information_schema.columns",
             "WHERE table_schema=DATABASE() AND table_name='tarifi' AND column_name='tarifa'",
         }},
        // Has the 2019 walk already written a row (so the 2018 values are saved)?
        {"q2019", {"select tarifa", "from tarifi", "where y2019=1", "limit 1"}},

        // Probes: baza1 there; per database the column y2019 (s1, s2) and a
        // staging table left by a walk that did not complete (t1, t2). The
        // baza1 twins are the same texts with baza1 in their schema condition.
        {"qBaza1",
         {
             "SELECT *",
             "FROM information_schema.schemata",
             "WHERE schema_name='baza1'",
         }},
        {"s1", columnProbe},
        {"s2", baza::inSchema(columnProbe, "baza1")},
        {"t1", stagingProbe},
        {"t2", baza::inSchema(stagingProbe, "baza1")},
    };
}

const std::vector<Entry>& entries() {
    static const std::vector<Entry> all = build();
    return all;
}

} // namespace

const Lines& lines(std::string_view name) {
    for (const Entry& e : entries())
        if (e.name == name)
            return e.lines;
    throw std::out_of_range("no catalogue entry " + std::string(name));
}

baza::Statement statement(baza::Connection& connection, std::string_view name) {
    return baza::Statement(connection, std::string(name), lines(name));
}

baza::Query query(baza::Connection& connection, std::string_view name) {
    return baza::Query(connection, std::string(name), lines(name));
}

} // namespace tariffload::catalogue
