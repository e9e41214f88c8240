#include "catalogue.h"

#include <stdexcept>

namespace dbupgrade {
namespace {

using Lines = std::vector<std::string>;

Entry probe(std::string name, Lines lines) {
    return {std::move(name), Kind::Probe, std::move(lines)};
}
Entry query(std::string name, Lines lines) {
    return {std::move(name), Kind::Query, std::move(lines)};
}
Entry statement(std::string name, Lines lines) {
    return {std::move(name), Kind::Statement, std::move(lines)};
}

// "Is this column there?" in one schema; no row means missing.
Lines columnProbe(const std::string& schema, const std::string& table, const std::string& column) {
    return {"SELECT *", "FROM information_schema.columns",
            "WHERE table_schema='" + schema + "' AND table_name='" + table + "' AND column_name='" +
                column + "'"};
}

// "Is this table (or view) there?" in one schema.
Lines tableProbe(const std::string& schema, const std::string& table) {
    return {"SELECT *", "FROM information_schema.columns",
            "WHERE table_schema='" + schema + "' AND table_name='" + table + "'"};
}

// "Does this table hold any row?" in one schema. The new tables are MyISAM,
// whose row count in information_schema is exact.
Lines rowsProbe(const std::string& schema, const std::string& table) {
    return {"SELECT *", "FROM information_schema.tables",
            "WHERE table_schema='" + schema + "' AND table_name='" + table + "' AND table_rows>0"};
}

// The four invoice-line tables get the same column right after `koleti`.
Lines addVidkoleti(const std::string& table) {
    return {"ALTER TABLE `" + table + "`",
            "  ADD COLUMN `vidkoleti` varchar(2) CHARACTER SET 'cp1251' NULL AFTER `koleti`;"};
}

Lines changeRbroj(const std::string& table) {
    return {"ALTER TABLE `" + table + "`", "  CHANGE COLUMN `rbroj` `rbroj` varchar(30) NULL;"};
}

const Lines kAlterProfakturi = {"ALTER TABLE profakturi",
                                "  ADD COLUMN `izjava` tinyint(1) NOT NULL"};
const Lines kCmdProfakturi = {"ALTER TABLE `profakturi`",
                              "  ADD COLUMN `transport` decimal(10,2) NOT NULL DEFAULT '0',",
                              "  ADD COLUMN `relacija` varchar(100) CHARACTER SET 'cp1251' NULL"};
const Lines kAlterFakturi = {"ALTER TABLE fakturi",
                             "  CHANGE COLUMN `izjava` `izjava` tinyint(1) NOT NULL DEFAULT '0'"};
const Lines kAlterFakturiZab = {"ALTER TABLE fakturi",
                                "  ADD COLUMN `zabeleska` text CHARACTER SET 'cp1251' NULL"};
const Lines kAlterFra = {"ALTER TABLE `fakturi`",
                         "  ADD COLUMN `certifikat` varchar(20) CHARACTER SET 'cp1251' NULL"};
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
const Lines kMRNSBroj = {"ALTER TABLE `sbroj`", "  CHANGE COLUMN `Sbr` `Sbr` varchar(30) NULL;"};
const Lines kAlterVgradeni = {"ALTER TABLE vgradeni",
                              "  CHANGE COLUMN `cena` `cena` decimal(10,5) NOT NULL"};
const Lines kAlterUslugi = {"ALTER TABLE uslugi",
                            "  CHANGE COLUMN `cena` `cena` decimal(10,5) NOT NULL"};

const Lines kCmdOperacii = {"CREATE TABLE `operacii` (",
                            "  `Id` int(11) NOT NULL auto_increment,",
                            "  `opisEN` varchar(50) NULL,",
                            "  `opisDE` varchar(50) NULL,",
                            "  `em` varchar(3) NULL,",
                            "  PRIMARY KEY (`Id`)",
                            ") ENGINE=MyISAM CHARACTER SET='cp1251';"};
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
const Lines kCmdNaloziOpis = {
    "CREATE TABLE `naloziopis` (",   "  `Id` int(11) NOT NULL auto_increment,",
    "  `idnm` int(11) NULL,",        "  `art` varchar(30) NULL,",
    "  `style` varchar(20) NULL,",   "  `va` varchar(20) NULL,",
    "  `color` varchar(20) NULL,",   "  `decade` varchar(20) NULL,",
    "  `orderno` varchar(20) NULL,", "  `posno` varchar(20) NULL,",
    "  PRIMARY KEY (`Id`)",          ") ENGINE=MyISAM CHARACTER SET='cp1251';"};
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

std::vector<Entry> build() {
    std::vector<Entry> all = {
        // Column and table probes with their twins for `baza1`.
        probe("izjava_p", columnProbe("baza", "profakturi", "izjava")),
        probe("izjava_p1", columnProbe("baza1", "profakturi", "izjava")),
        probe("ol_u", columnProbe("baza", "korisnik", "upravitel")),
        probe("ol_u1", columnProbe("baza1", "korisnik", "upravitel")),
        probe("zabeleska_nalozi", columnProbe("baza", "nalozi", "zabeleska")),
        probe("zabeleska_nalozi1", columnProbe("baza1", "nalozi", "zabeleska")),
        probe("zabeleska_fakturi", columnProbe("baza", "fakturi", "zabeleska")),
        probe("zabeleska_fakturi1", columnProbe("baza1", "fakturi", "zabeleska")),
        probe("qryNOK", columnProbe("baza", "kurs", "NOK")),
        probe("qryNOK1", columnProbe("baza1", "kurs", "NOK")),
        probe("qryNormativZbirno", columnProbe("baza", "korisnik", "normativzbirno")),
        probe("qryNormativZbirno1", columnProbe("baza1", "korisnik", "normativzbirno")),
        probe("qryFolder", columnProbe("baza", "korisnik", "folder")),
        probe("qryFolder1", columnProbe("baza1", "korisnik", "folder")),
        probe("qryFra", columnProbe("baza", "fakturi", "certifikat")),
        probe("qryFra1", columnProbe("baza1", "fakturi", "certifikat")),
        probe("qryKor", columnProbe("baza", "korisnik", "emb")),
        probe("qryKor1", columnProbe("baza1", "korisnik", "emb")),
        probe("qryProfakturi", columnProbe("baza", "profakturi", "transport")),
        probe("qryProfakturi1", columnProbe("baza1", "profakturi", "transport")),
        probe("qryFaktur", columnProbe("baza", "faktur", "vidkoleti")),
        probe("qryFaktur1", columnProbe("baza1", "faktur", "vidkoleti")),
        probe("qryFaktura", columnProbe("baza", "faktura", "vidkoleti")),
        probe("qryFaktura1", columnProbe("baza1", "faktura", "vidkoleti")),
        probe("qryFakturaS", columnProbe("baza", "fakturas", "vidkoleti")),
        probe("qryFakturaS1", columnProbe("baza1", "fakturas", "vidkoleti")),
        probe("qryProfaktura", columnProbe("baza", "profaktura", "vidkoleti")),
        probe("qryProfaktura1", columnProbe("baza1", "profaktura", "vidkoleti")),
        probe("qryOperacii", tableProbe("baza", "operacii")),
        probe("qryOperacii1", tableProbe("baza1", "operacii")),
        probe("qryUslugi", tableProbe("baza", "fakturiuslugi")),
        probe("qryUslugi1", tableProbe("baza1", "fakturiuslugi")),
        // Each further statement of a step that changes more than one thing has
        // a probe of its own, so that a run cut off inside the step is finished
        // by the next one.
        probe("qryPotpisnik", columnProbe("baza", "lica", "potpisnik")),
        probe("qryPotpisnik1", columnProbe("baza1", "lica", "potpisnik")),
        probe("qryOperaciiNalozi", tableProbe("baza", "operaciinalozi")),
        probe("qryOperaciiNalozi1", tableProbe("baza1", "operaciinalozi")),
        probe("qryNaloziOpis", tableProbe("baza", "naloziopis")),
        probe("qryNaloziOpis1", tableProbe("baza1", "naloziopis")),
        probe("qryOperaciiRows", rowsProbe("baza", "operacii")),
        probe("qryOperaciiRows1", rowsProbe("baza1", "operacii")),
        probe("Baza1Set",
              {"SELECT *", "FROM information_schema.schemata", "WHERE schema_name='baza1'"}),

        // Reference-data probes: no schema named, they read the current database.
        probe("ci1014", {"SELECT *", "FROM ci", "WHERE sifra=1014"}),
        probe("zemjaRS", {"SELECT *", "FROM zemja", "WHERE zemja='RS'"}),
        probe("zemjaME", {"SELECT *", "FROM zemja", "WHERE zemja='ME'"}),

        // Reference data.
        statement("truncnorma", {"TRUNCATE Norma"}),
        statement("HR", {"UPDATE `zemja` SET `pref`='EU' WHERE `zemja`='HR'"}),
        statement("ci",
                  {"INSERT INTO `ci` (`sifra`, `ispostava`) VALUES ('1014', 'ЦИ СКОПЈЕ 4');"}),
        statement("ci1", {"DELETE FROM `ci` WHERE sifra=5555"}),
        statement(
            "RS",
            {"INSERT INTO `zemja` (`zemja`, `Drzava`, `pref`) VALUES ('RS', 'Србија', 'RS');"}),
        statement(
            "ME",
            {"INSERT INTO `zemja` (`zemja`, `Drzava`, `pref`) VALUES ('ME', 'Црна Гора', 'ME');"}),

        // profakturi
        statement("alterprofakturi", kAlterProfakturi),
        statement("cmdProfakturi", kCmdProfakturi),
        statement("cmdProfakturi1", kCmdProfakturi),
        statement("MRNProFakturi", changeRbroj("profakturi")),
        statement("MRNProFakturi1", changeRbroj("profakturi")),

        // fakturi
        statement("alterfakturi", kAlterFakturi),
        statement("alterfakturizab", kAlterFakturiZab),
        statement("alterfakturizab1", kAlterFakturiZab),
        statement("AlterFra", kAlterFra),
        statement("AlterFra1", kAlterFra),
        statement("MRNFakturi", changeRbroj("fakturi")),
        statement("MRNFakturi1", changeRbroj("fakturi")),

        // korisnik
        statement("alterupravitel", kAlterUpravitel),
        statement("AlterNormativZbirno", kAlterNormativZbirno),
        statement("AlterNormativZbirno1", kAlterNormativZbirno),
        statement("AlterFolder", kAlterFolder),
        statement("AlterFolder1", kAlterFolder),
        statement("AlterKor", kAlterKor),
        statement("AlterKor1", kAlterKor),
        statement("cmdKorisnik", kCmdKorisnik),

        // lica
        statement("alterol", kAlterOl),

        // nalozi
        statement("alternalozi", kAlterNalozi),
        statement("alternalozi1", kAlterNalozi),
        statement("cmdNalozi", kCmdNalozi),
        statement("cmdNalozi1", kCmdNalozi),

        // kurs
        statement("AlterNOK", kAlterNOK),
        statement("AlterNOK1", kAlterNOK),

        // sbroj
        statement("AlterSbroj", kAlterSbroj),
        statement("AlterSbroj1", kAlterSbroj),
        statement("MRNSBroj", kMRNSBroj),
        statement("MRNSBroj1", kMRNSBroj),

        // Foreign-firm names, on whatever database is current.
        query("qStranski", {"select distinct stfirma", "from sbroj"}),
        query("qFirmi", {"select *", "from stfirmi", "where ime like :i"}),
        statement("AlterS", {"update sbroj", "set stfirma=:firma", "where stfirma=:f1"}),

        // faktur, faktura, fakturas, profaktura
        statement("cmdFaktur", addVidkoleti("faktur")),
        statement("cmdFaktur1", addVidkoleti("faktur")),
        statement("cmdFaktura", addVidkoleti("faktura")),
        statement("cmdFaktura1", addVidkoleti("faktura")),
        statement("cmdFakturaS", addVidkoleti("fakturas")),
        statement("cmdFakturaS1", addVidkoleti("fakturas")),
        statement("cmdProfaktura", addVidkoleti("profaktura")),
        statement("cmdProfaktura1", addVidkoleti("profaktura")),

        // ima4l, ima7l
        statement("MRNima4", changeRbroj("ima4l")),
        statement("MRNima41", changeRbroj("ima4l")),
        statement("MRNima7", changeRbroj("ima7l")),
        statement("MRNima71", changeRbroj("ima7l")),

        // vgradeni, uslugi
        statement("AlterVgradeni", kAlterVgradeni),
        statement("AlterVgradeni1", kAlterVgradeni),
        statement("AlterUslugi", kAlterUslugi),
        statement("AlterUslugi1", kAlterUslugi),

        // New tables and their operations.
        statement("cmdOperacii", kCmdOperacii),
        statement("cmdOperacii1", kCmdOperacii),
        statement("cmdOperaciiNalozi", kCmdOperaciiNalozi),
        statement("cmdOperaciiNalozi1", kCmdOperaciiNalozi),
        statement("cmdNaloziOpis", kCmdNaloziOpis),
        statement("cmdNaloziOpis1", kCmdNaloziOpis),
        statement("InsertOperacii", kInsertOperacii),
        statement("InsertOperacii1", kInsertOperacii),

        // New view.
        statement("CreateFakUslugi", kCreateFakUslugi),
        statement("CreateFakUslugi1", kCreateFakUslugi),
    };
    // The version table lives in `test`, on the second connection.
    Entry ver = query("ver", {"select ver from ver"});
    ver.connection = On::MyConnection2;
    all.push_back(std::move(ver));
    return all;
}

} // namespace

const std::vector<Entry>& catalogue() {
    static const std::vector<Entry> entries = build();
    return entries;
}

const Entry& entry(std::string_view name) {
    for (const Entry& e : catalogue())
        if (e.name == name)
            return e;
    throw std::out_of_range("no catalogue entry " + std::string(name));
}

} // namespace dbupgrade
