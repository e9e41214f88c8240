/*
 * Holds the upgrade's SQL as one list of named entries and answers questions about them by name.
 * The list is built on first use by a small builder, which also adds the `baza1` twins, and stays
 * unchanged afterwards, so references into it remain usable. Lookups walk the list for an exact
 * name; finding a twin or the table of an entry starts from the same lookup. Nothing here runs SQL
 * or decides whether a step is due.
 */
#include "catalogue.h"

#include <baza_data/sql_text.h>

#include <cctype>
#include <sstream>
#include <stdexcept>

namespace dbupgrade {
namespace {

using Lines = std::vector<std::string>;

// The entries in the order they are listed; each twin follows the entry it is
// derived from.
class Builder {
  public:
    // A probe of one schema, with its twin for `baza1`: the same text with
    // 'baza1' in the schema condition.
    void schemaProbe(const std::string& name, const Lines& lines) {
        // For "qryNOK" this lists "qryNOK" with the twin "qryNOK1", then "qryNOK1" itself with an
        // empty twin, so asking for the counterpart of a twin gives the twin back.
        add(name, Kind::Probe, lines, On::MainDatabase, name + "1");
        // Only the schema in the text differs. The entry stays on the main connection, because
        // information_schema can be read whichever database is current.
        add(name + "1", Kind::Probe, baza::inSchema(lines, "baza1"));
    }
    // A probe, query or statement that names no schema and serves both passes.
    void probe(const std::string& name, const Lines& lines) { add(name, Kind::Probe, lines); }
    void query(const std::string& name, const Lines& lines) { add(name, Kind::Query, lines); }
    void statement(const std::string& name, const Lines& lines) {
        add(name, Kind::Statement, lines);
    }
    // A statement for `baza` with its twin for `baza1` ("<name>1"): the same
    // text, which names no schema and so works on the connection's database.
    void statementWithBaza1Twin(const std::string& name, const Lines& lines) {
        add(name, Kind::Statement, lines, On::MainDatabase, name + "1");
        add(name + "1", Kind::Statement, lines);
    }
    // The braces fill Entry by position, so their order must follow the order of its fields. Names
    // are not checked for duplicates; a repeated name would hide the later entry from entry().
    void add(const std::string& name, Kind kind, const Lines& lines,
             On connection = On::MainDatabase, const std::string& twin = {}) {
        entries_.push_back({name, kind, lines, connection, twin});
    }

    // Callable only on an expiring builder, since it moves the list out and leaves the builder
    // without its entries.
    std::vector<Entry> entries() && { return std::move(entries_); }

  private:
    std::vector<Entry> entries_;
};

// "Is this column there?" in `baza`; no row means missing.
Lines columnProbe(const std::string& table, const std::string& column) {
    // tableOf() cuts the table name out of this text by searching for table_name=' exactly, so
    // spacing or quoting changed here must be changed there too. The names go into the literal
    // unescaped and must hold no quote.
    return {"SELECT *", "FROM information_schema.columns",
            "WHERE table_schema='baza' AND table_name='" + table + "' AND column_name='" + column +
                "'"};
}

// "Is this table (or view) there?" in `baza`.
Lines tableProbe(const std::string& table) {
    // Reads the columns list, not the tables list: a table or view that exists has at least one
    // column, so it gives one row per column, and a missing one gives none.
    return {"SELECT *", "FROM information_schema.columns",
            "WHERE table_schema='baza' AND table_name='" + table + "'"};
}

// "Does this table hold any row?" in `baza`. The new tables are MyISAM, whose
// row count in information_schema is exact.
Lines rowsProbe(const std::string& table) {
    // A missing table gives no row either, so this probe alone does not tell an empty table from
    // an absent one.
    return {"SELECT *", "FROM information_schema.tables",
            "WHERE table_schema='baza' AND table_name='" + table + "' AND table_rows>0"};
}

// The four invoice-line tables get the same column right after `koleti`.
Lines addVidkoleti(const std::string& table) {
    // Needs `koleti` to exist already, and fails if `vidkoleti` does, so it can succeed only once
    // per table.
    return {"ALTER TABLE `" + table + "`",
            "  ADD COLUMN `vidkoleti` varchar(2) CHARACTER SET 'cp1251' NULL AFTER `koleti`;"};
}

// The column name appears twice because CHANGE COLUMN takes the old name and then the new one;
// here only the definition changes. Unlike ADD COLUMN, it can be run again on a table that already
// has the new definition.
Lines changeRbroj(const std::string& table) {
    return {"ALTER TABLE `" + table + "`", "  CHANGE COLUMN `rbroj` `rbroj` varchar(30) NULL;"};
}

// No default is given, so rows already in the table get 0, the implicit default of a numeric NOT
// NULL column.
const Lines kAlterProfakturi = {"ALTER TABLE profakturi",
                                "  ADD COLUMN `izjava` tinyint(1) NOT NULL"};
// Both columns come from one ALTER, so finding `transport` also answers for `relacija`.
const Lines kCmdProfakturi = {"ALTER TABLE `profakturi`",
                              "  ADD COLUMN `transport` decimal(10,2) NOT NULL DEFAULT '0',",
                              "  ADD COLUMN `relacija` varchar(100) CHARACTER SET 'cp1251' NULL"};
const Lines kAlterFakturi = {"ALTER TABLE fakturi",
                             "  CHANGE COLUMN `izjava` `izjava` tinyint(1) NOT NULL DEFAULT '0'"};
const Lines kAlterFakturiZab = {"ALTER TABLE fakturi",
                                "  ADD COLUMN `zabeleska` text CHARACTER SET 'cp1251' NULL"};
const Lines kAlterFra = {"ALTER TABLE `fakturi`",
                         "  ADD COLUMN `certifikat` varchar(20) CHARACTER SET 'cp1251' NULL"};
// Two separate columns whose names differ by a final "l". They are added together, so the probe
// "ol_u" looks for `upravitel` alone.
const Lines kAlterUpravitel = {
    "ALTER TABLE korisnik",
    "  ADD COLUMN `upravitel` varchar(50) CHARACTER SET 'cp1251' NOT NULL DEFAULT '.',",
    "  ADD COLUMN `upravitell` varchar(50) CHARACTER SET 'cp1251' NOT NULL DEFAULT '.';"};
const Lines kAlterNormativZbirno = {"ALTER TABLE `korisnik`",
                                    "  ADD COLUMN `normativzbirno` int(1) NOT NULL DEFAULT '0';"};
// The SQL literal doubles each backslash; the stored default has single ones.
const Lines kAlterFolder = {"ALTER TABLE `korisnik`",
                            "  ADD COLUMN `folder` varchar(100) CHARACTER SET 'utf8' NULL DEFAULT "
                            "'c:\\\\orvena II\\\\backup\\\\';"};
const Lines kAlterKor = {"ALTER TABLE `korisnik`",
                         "  ADD COLUMN `EMB` varchar(10) CHARACTER SET 'utf8' NULL,",
                         "  ADD COLUMN `telefon` varchar(20) CHARACTER SET 'utf8' NULL,",
                         "  ADD COLUMN `email` varchar(50) CHARACTER SET 'utf8' NULL"};
// CHANGE COLUMN replaces the whole definition, so the character set and NOT NULL must be spelled
// out again even where only the length is meant to differ.
const Lines kCmdKorisnik = {
    "ALTER TABLE `korisnik`",
    "  CHANGE COLUMN `brgar` `brgar` varchar(30) CHARACTER SET 'cp1251' NOT NULL,",
    "  CHANGE COLUMN `odobrenie` `odobrenie` varchar(30) CHARACTER SET 'cp1251' NOT NULL;"};
const Lines kAlterOl = {"ALTER TABLE lica",
                        "  ADD COLUMN `potpisnik` int(1) NOT NULL DEFAULT '0';"};
const Lines kAlterNalozi = {"ALTER TABLE nalozi",
                            "  ADD COLUMN `zabeleska` varchar(100) CHARACTER SET 'cp1251' NULL"};
const Lines kCmdNalozi = {"ALTER TABLE `nalozi`",
                          "  CHANGE COLUMN `stopis` `stopis` varchar(250) NOT NULL,",
                          "  CHANGE COLUMN `idsbroj` `idsbroj` varchar(18) NULL DEFAULT '0'"};
const Lines kAlterNOK = {"ALTER TABLE `kurs`",
                         "  ADD COLUMN `NOK` decimal(10,4) NOT NULL DEFAULT '0.0000';"};
const Lines kAlterSbroj = {"ALTER TABLE sbroj",
                           "  CHANGE COLUMN `stproforma` `stproforma` varchar(30) NULL,",
                           "  CHANGE COLUMN `stfirma` `stfirma` varchar(50) NOT NULL;"};
// The column is `Sbr` here, not `rbroj`, so changeRbroj() cannot supply this text.
const Lines kMRNSBroj = {"ALTER TABLE `sbroj`", "  CHANGE COLUMN `Sbr` `Sbr` varchar(30) NULL;"};
// decimal(10,5) keeps five of its ten digits for the fraction, which leaves five before the point:
// the largest price that fits is 99999.99999.
const Lines kAlterVgradeni = {"ALTER TABLE vgradeni",
                              "  CHANGE COLUMN `cena` `cena` decimal(10,5) NOT NULL"};
const Lines kAlterUslugi = {"ALTER TABLE uslugi",
                            "  CHANGE COLUMN `cena` `cena` decimal(10,5) NOT NULL"};

// There is no IF NOT EXISTS, so creating the table a second time is an error. Keep the MyISAM
// engine: rowsProbe() relies on its exact row count.
const Lines kCmdOperacii = {"CREATE TABLE `operacii` (",
                            "  `Id` int(11) NOT NULL auto_increment,",
                            "  `opisEN` varchar(50) NULL,",
                            "  `opisDE` varchar(50) NULL,",
                            "  `em` varchar(3) NULL,",
                            "  PRIMARY KEY (`Id`)",
                            ") ENGINE=MyISAM CHARACTER SET='cp1251';"};
// Only `Id` is indexed, so a search by `idnm` reads the whole table. `cena` keeps five decimals
// while `iznos` is rounded to two.
const Lines kCmdOperaciiNalozi = {"CREATE TABLE `operaciinalozi` (",
                                  "  `Id` int(11) NOT NULL auto_increment,",
                                  "  `idnm` int(11) NULL,",
                                  "  `operacija` varchar(50) NULL,",
                                  "  `normativ` decimal(10,2) NULL,",
                                  "  `em` varchar(3) NULL,",
                                  "  `cena` decimal(10,5) NULL,",
                                  "  `proizvoditel` varchar(50) CHARACTER SET 'cp1251' NULL,",
                                  "  `iznos` decimal(10,2) NULL,",
                                  "  PRIMARY KEY (`Id`)",
                                  ") ENGINE=MyISAM CHARACTER SET='cp1251';"};
// The strings are laid out two to a source line and read left to right, then down; each is still
// one line of the SQL.
const Lines kCmdNaloziOpis = {
    "CREATE TABLE `naloziopis` (",   "  `Id` int(11) NOT NULL auto_increment,",
    "  `idnm` int(11) NULL,",        "  `art` varchar(30) NULL,",
    "  `style` varchar(20) NULL,",   "  `va` varchar(20) NULL,",
    "  `color` varchar(20) NULL,",   "  `decade` varchar(20) NULL,",
    "  `orderno` varchar(20) NULL,", "  `posno` varchar(20) NULL,",
    "  PRIMARY KEY (`Id`)",          ") ENGINE=MyISAM CHARACTER SET='cp1251';"};
// `Id` is numbered by the table and `opisDE` stays NULL. No unique key covers the descriptions, so
// a second run would add all the rows again.
const Lines kInsertOperacii = {"INSERT INTO `operacii` (`opisEN`, `em`) VALUES ",
                               "('Sewing','PCS'),",
                               "('Ironing','PCS'),",
                               "('100 % test','PCS'),",
                               "('Print','PCS'),",
                               "('Embroidery','PCS'),",
                               "('Allowance handling fabric','PCS'),",
                               "('Allowance handling accessories','PCS'),",
                               "('Wrap in tissue paper','PCS'),",
                               "('Tissue paper','PCS'),",
                               "('Polybag','PCS'),",
                               "('Commission laying  1 x 0.10','PCS'),",
                               "('Commission hanging  1 x 0.15','PCS'),",
                               "('Carton box size 2  1 x 0.500','PCS'),",
                               "('Carton box size 3  1 x 0.633','PCS'),",
                               "('Carton box size 4  1 x 0.930','PCS'),",
                               "('Price label 57980 D/H','PCS'),",
                               "('Accessories','PCS'),",
                               "('Roll. Label','PCS'),",
                               "('Label TKG 5 x 0.053','PCS')"};
// An invoice with goods worth 100 and services worth 20 from one firm gives two rows: vrednost 100
// with uslugi 0, and vrednost 0 with uslugi 20. The zeros let a reader sum both halves, and UNION
// ALL keeps equal rows that UNION would merge. The left joins keep an invoice without services,
// with NULL for firma, id and uslugi. The last ORDER BY sorts the whole union.
const Lines kCreateFakUslugi = {
    "CREATE ALGORITHM=TEMPTABLE VIEW fakturiuslugi AS ",
    "",
    "select fakturi.br AS br, sum(faktura.kolicina) AS kolicina, sum(faktura.vrednost) AS "
    "vrednost, proizvoditeli.ime AS firma, ",
    "proizvoditeli.Id AS id, 0 AS uslugi, fakturi.rdatum AS datum ",
    "from fakturi",
    "join faktura ",
    "  on fakturi.Id=faktura.broj ",
    "join nalozi ",
    "  on faktura.idnm=nalozi.Id ",
    "join proizvoditeli ",
    "  on proizvoditeli.Id=nalozi.proizvoditeliid",
    "group by proizvoditeli.Id, fakturi.br, fakturi.rdatum",
    "",
    "union all ",
    "select fakturi.br AS br, 0 AS kolicina, 0 AS vrednost, proizvoditeli.ime AS firma, ",
    "proizvoditeli.Id AS id, sum(uslugi.vrednost) AS uslugi, fakturi.rdatum AS datum ",
    "from fakturi ",
    "left join uslugi ",
    "  on fakturi.Id=uslugi.fakturiid",
    "left join proizvoditeli ",
    "  on proizvoditeli.Id=uslugi.proizvoditeliid",
    "group by proizvoditeli.Id, fakturi.br, fakturi.rdatum ",
    "order by br"};

// A new name must be unique, counting the "1" that a twin adds. Reference rows and the firm-name
// entries are listed without twins, so both passes would use the same entry.
std::vector<Entry> build() {
    Builder b;
    // Column and table probes with their twins for `baza1`.
    b.schemaProbe("izjava_p", columnProbe("profakturi", "izjava"));
    b.schemaProbe("ol_u", columnProbe("korisnik", "upravitel"));
    b.schemaProbe("zabeleska_nalozi", columnProbe("nalozi", "zabeleska"));
    b.schemaProbe("zabeleska_fakturi", columnProbe("fakturi", "zabeleska"));
    b.schemaProbe("qryNOK", columnProbe("kurs", "NOK"));
    b.schemaProbe("qryNormativZbirno", columnProbe("korisnik", "normativzbirno"));
    b.schemaProbe("qryFolder", columnProbe("korisnik", "folder"));
    b.schemaProbe("qryFra", columnProbe("fakturi", "certifikat"));
    // The column is created as `EMB`; information_schema compares column names without regard to
    // case, so 'emb' finds it.
    b.schemaProbe("qryKor", columnProbe("korisnik", "emb"));
    b.schemaProbe("qryProfakturi", columnProbe("profakturi", "transport"));
    // The condition is an exact match, so 'faktur' does not also find `faktura` or `fakturas`;
    // each table needs its own probe.
    b.schemaProbe("qryFaktur", columnProbe("faktur", "vidkoleti"));
    b.schemaProbe("qryFaktura", columnProbe("faktura", "vidkoleti"));
    b.schemaProbe("qryFakturaS", columnProbe("fakturas", "vidkoleti"));
    b.schemaProbe("qryProfaktura", columnProbe("profaktura", "vidkoleti"));
    b.schemaProbe("qryOperacii", tableProbe("operacii"));
    b.schemaProbe("qryUslugi", tableProbe("fakturiuslugi"));
    // Each further statement of a step that changes more than one thing has
    // a probe of its own, so that a run cut off inside the step is finished
    // by the next one.
    b.schemaProbe("qryPotpisnik", columnProbe("lica", "potpisnik"));
    b.schemaProbe("qryOperaciiNalozi", tableProbe("operaciinalozi"));
    b.schemaProbe("qryNaloziOpis", tableProbe("naloziopis"));
    // If a run stops after `operacii` is created but before it is filled, "qryOperacii" finds the
    // table and only this probe shows that the rows are still to come.
    b.schemaProbe("qryOperaciiRows", rowsProbe("operacii"));
    // Asks whether the `baza1` schema exists at all, so it has no twin.
    b.probe("Baza1Set",
            {"SELECT *", "FROM information_schema.schemata", "WHERE schema_name='baza1'"});

    // Reference-data probes: no schema named, they read the current database.
    b.probe("ci1014", {"SELECT *", "FROM ci", "WHERE sifra=1014"});
    b.probe("zemjaRS", {"SELECT *", "FROM zemja", "WHERE zemja='RS'"});
    b.probe("zemjaME", {"SELECT *", "FROM zemja", "WHERE zemja='ME'"});

    // Reference data.
    b.statement("truncnorma", {"TRUNCATE Norma"});
    // Writes a fixed value, so running it again leaves the row as it was.
    b.statement("HR", {"UPDATE `zemja` SET `pref`='EU' WHERE `zemja`='HR'"});
    // The Cyrillic text is UTF-8 here and is converted to cp1251 when the statement runs; a letter
    // that cp1251 lacks would raise DbError then, not while the catalogue is built.
    b.statement("ci", {"INSERT INTO `ci` (`sifra`, `ispostava`) VALUES ('1014', 'ЦИ СКОПЈЕ 4');"});
    // The final "1" does not mark a twin here: this is a different command from "ci". Only the
    // twin field links two entries, and giving "ci" a twin would clash with this name.
    b.statement("ci1", {"DELETE FROM `ci` WHERE sifra=5555"});
    b.statement("RS",
                {"INSERT INTO `zemja` (`zemja`, `Drzava`, `pref`) VALUES ('RS', 'Србија', 'RS');"});
    b.statement(
        "ME",
        {"INSERT INTO `zemja` (`zemja`, `Drzava`, `pref`) VALUES ('ME', 'Црна Гора', 'ME');"});

    // profakturi
    b.statement("alterprofakturi", kAlterProfakturi);
    b.statementWithBaza1Twin("cmdProfakturi", kCmdProfakturi);
    b.statementWithBaza1Twin("MRNProFakturi", changeRbroj("profakturi"));

    // fakturi
    b.statement("alterfakturi", kAlterFakturi);
    b.statementWithBaza1Twin("alterfakturizab", kAlterFakturiZab);
    b.statementWithBaza1Twin("AlterFra", kAlterFra);
    b.statementWithBaza1Twin("MRNFakturi", changeRbroj("fakturi"));

    // korisnik
    b.statement("alterupravitel", kAlterUpravitel);
    b.statementWithBaza1Twin("AlterNormativZbirno", kAlterNormativZbirno);
    b.statementWithBaza1Twin("AlterFolder", kAlterFolder);
    b.statementWithBaza1Twin("AlterKor", kAlterKor);
    b.statement("cmdKorisnik", kCmdKorisnik);

    // lica
    b.statement("alterol", kAlterOl);

    // nalozi
    b.statementWithBaza1Twin("alternalozi", kAlterNalozi);
    b.statementWithBaza1Twin("cmdNalozi", kCmdNalozi);

    // kurs
    b.statementWithBaza1Twin("AlterNOK", kAlterNOK);

    // sbroj
    b.statementWithBaza1Twin("AlterSbroj", kAlterSbroj);
    b.statementWithBaza1Twin("MRNSBroj", kMRNSBroj);

    // Foreign-firm names, on whatever database is current.
    b.query("qStranski", {"select distinct stfirma", "from sbroj"});
    // The bound value is a LIKE pattern: % and _ in it act as wildcards, and without them the
    // whole name has to match.
    b.query("qFirmi", {"select *", "from stfirmi", "where ime like :i"});
    // Parameters are numbered from 0 as they appear in the text, so the new name :firma is 0 and
    // the old name :f1 is 1.
    b.statement("AlterS", {"update sbroj", "set stfirma=:firma", "where stfirma=:f1"});
    // The same rewrite in one pass over `sbroj`: each typed name and the
    // registered name it becomes, in a table of the session with the column
    // types (and so the collation) of `stfirma`, joined to `sbroj`.
    b.statement("FirmMapDrop", {"DROP TEMPORARY TABLE IF EXISTS firm_map"});
    // LIMIT 0 copies the column types without any row. The table belongs to this session and to
    // the database current at its creation, so creating, filling and joining it must happen on one
    // unbroken connection with no switch between.
    b.statement("FirmMapCreate",
                {"CREATE TEMPORARY TABLE firm_map (", "  seq int NOT NULL,",
                 "  KEY typed (typed) USING BTREE", ") ENGINE=MEMORY",
                 "SELECT stfirma AS typed, stfirma AS registered", "FROM sbroj", "LIMIT 0"});
    b.statement("FirmMapInsert", {"INSERT INTO firm_map (seq, typed, registered)",
                                  "VALUES (:seq, :typed, :registered)"});
    // Pairs where a name written for one typed name is itself a typed name
    // rewritten later in the walk.
    b.query("FirmMapChains", {"SELECT a.seq, b.seq AS later", "FROM firm_map a",
                              "JOIN firm_map b ON b.typed=a.registered", "WHERE b.seq>a.seq"});
    // AlterS run pair by pair turns A into B and then B into C, so A ends as C. The join changes
    // each row once and would stop at B, unless the pair for A is first set to C here. The
    // parameter order differs from FirmMapInsert: registered is 0 and seq is 1.
    b.statement("FirmMapSet", {"UPDATE firm_map", "SET registered=:registered", "WHERE seq=:seq"});
    // Run this after the map is complete. Rows whose stfirma has no match in the map are left
    // alone.
    b.statement("AlterSJoin", {"UPDATE sbroj", "JOIN firm_map ON sbroj.stfirma=firm_map.typed",
                               "SET sbroj.stfirma=firm_map.registered"});

    // faktur, faktura, fakturas, profaktura
    b.statementWithBaza1Twin("cmdFaktur", addVidkoleti("faktur"));
    b.statementWithBaza1Twin("cmdFaktura", addVidkoleti("faktura"));
    b.statementWithBaza1Twin("cmdFakturaS", addVidkoleti("fakturas"));
    b.statementWithBaza1Twin("cmdProfaktura", addVidkoleti("profaktura"));

    // ima4l, ima7l
    b.statementWithBaza1Twin("MRNima4", changeRbroj("ima4l"));
    b.statementWithBaza1Twin("MRNima7", changeRbroj("ima7l"));

    // vgradeni, uslugi
    b.statementWithBaza1Twin("AlterVgradeni", kAlterVgradeni);
    b.statementWithBaza1Twin("AlterUslugi", kAlterUslugi);

    // New tables and their operations.
    b.statementWithBaza1Twin("cmdOperacii", kCmdOperacii);
    b.statementWithBaza1Twin("cmdOperaciiNalozi", kCmdOperaciiNalozi);
    b.statementWithBaza1Twin("cmdNaloziOpis", kCmdNaloziOpis);
    b.statementWithBaza1Twin("InsertOperacii", kInsertOperacii);

    // New view.
    b.statementWithBaza1Twin("CreateFakUslugi", kCreateFakUslugi);

    // The version table lives in `test`, on the second connection.
    b.add("ver", Kind::Query, {"select ver from ver"}, On::VersionTable);
    // The move is required, because entries() accepts only an expiring builder.
    return std::move(b).entries();
}

} // namespace

// The local static is built by the first call and never modified, which keeps references and
// string views into it valid for as long as the program runs normally.
const std::vector<Entry>& catalogue() {
    static const std::vector<Entry> entries = build();
    return entries;
}

// The comparison is case-sensitive, and the names mix styles: "AlterNOK" but "alternalozi".
const Entry& entry(std::string_view name) {
    for (const Entry& e : catalogue())
        if (e.name == name)
            return e;
    throw std::out_of_range("no catalogue entry " + std::string(name));
}

std::string_view baza1Counterpart(std::string_view name) {
    const Entry& e = entry(name);
    // "AlterNOK" gives "AlterNOK1", while "qFirmi" gives itself. Returning e.name instead of the
    // argument makes the view point into the catalogue, so it outlives the caller's string.
    return e.twin.empty() ? std::string_view(e.name) : std::string_view(e.twin);
}

} // namespace dbupgrade

namespace dbupgrade {

std::string tableOf(std::string_view name) {
    const Entry& e = entry(name);
    std::string text;
    // The line ends keep the last word of one line apart from the first of the next, which the
    // word search below depends on.
    for (const std::string& line : e.lines)
        text += line + "\n";
    // A probe of information_schema is about the table its condition names.
    if (const size_t at = text.find("table_name='"); at != std::string::npos) {
        // 12 is the length of table_name=' with its opening quote. For table_name='operacii' AND
        // table_rows>0 the cut runs to the next quote and gives operacii; the keyword search would
        // have stopped at information_schema.tables.
        const size_t start = at + 12;
        return text.substr(start, text.find('\'', start) - start);
    }
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        std::string upper = word;
        // The texts use both "from" and "FROM", so a copy is put in upper case for comparison. The
        // cast is needed because toupper is undefined for negative values, which bytes of Cyrillic
        // text can be.
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The first keyword decides. In "CreateFakUslugi" VIEW comes before any FROM, so the
        // result is fakturiuslugi and not a table it selects from; ALGORITHM=TEMPTABLE is one word
        // and does not count as TABLE.
        if (upper != "TABLE" && upper != "INTO" && upper != "FROM" && upper != "UPDATE" &&
            upper != "TRUNCATE" && upper != "VIEW")
            continue;
        std::string table;
        if (!(words >> table))
            break;
        // Names are written with and without backticks, and an opening bracket or semicolon may
        // touch them; `ci` and ci must both come out as ci.
        std::erase(table, '`');
        while (!table.empty() && (table.back() == '(' || table.back() == ';'))
            table.pop_back();
        return table;
    }
    return {};
}

} // namespace dbupgrade
