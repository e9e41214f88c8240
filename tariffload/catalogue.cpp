#include "catalogue.h"

#include <sql_text.h>

namespace tariffload::catalogue {

const Lines CreateTarifi = {
    "CREATE TABLE `tarifa2019` (",
    "  `tarifa` varchar(10) default NULL,",
    "  `em` varchar(3) default NULL,",
    "  `cs` decimal(5,2) NOT NULL default '0.00',",
    "  `ddv` tinyint(2) unsigned default '18'",
    ") ENGINE=MyISAM DEFAULT CHARSET=cp1251 ",
};

const Lines drop = {"drop table if exists tarifa2019"};

const Lines c1 = {
    "ALTER TABLE `tarifi`",
    "  ADD COLUMN `y2019` int(1) NOT NULL,",
    "  ADD COLUMN `cs2018` decimal(5,2) NOT NULL,",
    "  ADD COLUMN `em2018` char(3) NOT NULL",
};

const Lines c2 = {
    "UPDATE tarifi",
    "SET cs2018=stapka, em2018=em",
    "where y2018=1",
};

const Lines dopolna = {"select *", "from tarifa2019"};

const Lines dopolna1 = {"select *", "from tarifi", "where tarifa=:tar"};

const Lines c = {
    "insert into tarifi",
    "(tar1, tar2, tar3, tar4, opis, stapka, em, tarifa, ddv, y2006, y2007, y2008, y2009, "
    "y2010, y2011, y2012, y2013, y2014, ",
    "y2015, y2016, y2017, y2018, y2019, vaziod, vazido)",
    "values (:t1, :t2, :t3, :t4, :op, :st, :e, :tar, :ddv_, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
    "0, 0, 1, '2019-01-01', '2019-12-31')",
};

const Lines qTarifi = {"select *", "from tarifi"};

const Lines qTarifaCollation = {
    "SELECT collation_name",
    "FROM information_schema.columns",
    "WHERE table_schema=DATABASE() AND table_name='tarifi' AND column_name='tarifa'",
};

const Lines q2019 = {"select tarifa", "from tarifi", "where y2019=1", "limit 1"};

const Lines qBaza1 = {
    "SELECT *",
    "FROM information_schema.schemata",
    "WHERE schema_name='baza1'",
};

const Lines s1 = {
    "SELECT *",
    "FROM information_schema.columns",
    "WHERE table_schema='baza' AND table_name='tarifi' AND column_name='y2019'",
};

// The twins for baza1: the same texts with baza1 in their schema condition.
const Lines s2 = baza::inSchema(s1, "baza1");

const Lines t1 = {
    "SELECT *",
    "FROM information_schema.columns",
    "WHERE table_schema='baza' AND table_name='tarifa2019'",
};

const Lines t2 = baza::inSchema(t1, "baza1");

} // namespace tariffload::catalogue
