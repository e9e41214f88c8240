// The whole upgrade run against sample installations on the scratch server.
#include "database_dump.h"
#include "installation.h"

#include <baza_data/query.h>
#include <step_error.h>
#include <upgrade_check.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

using baza::Value;
using baza::test::AdminDb;
using dbupgrade::test::Baza1;
using dbupgrade::test::Rows;

namespace {

// The version a completed run leaves in `test.ver`. The sample installation starts at 19.10.01, so
// the stopped runs below can tell from `test.ver` that no stamp was written.
const std::string kRelease = "19.11.04";

// Each test loads the sample installation it needs, changes it through `admin`, runs the upgrade
// and then reads the result back through `admin`. Some tests load several times in one body, so
// they count on a load replacing what an earlier run left behind.
class UpgradeStepsTest : public ::testing::Test {
  protected:
    // GoogleTest calls this also when an ASSERT has ended the test body early, so a failed test
    // does not leave its databases to the next one.
    void TearDown() override { dbupgrade::test::dropInstallation(admin); }

    // Gives nullopt when the run went through, otherwise the whole message of the failure that
    // ended it. The tests compare that message in full.
    std::optional<std::string> upgrade() { return dbupgrade::test::runUpgrade(); }

    // False also when the table or the database is missing. The names are pasted into the SQL text
    // as they are, so pass plain literals. Letter case in the column name makes no difference
    // here, unlike in `expectReleaseSchema`.
    bool hasColumn(const std::string& db, const std::string& table, const std::string& column) {
        return !admin
                    .rows("SELECT 1 FROM information_schema.columns WHERE table_schema='" + db +
                          "' AND table_name='" + table + "' AND column_name='" + column + "'")
                    .empty();
    }
    // `information_schema.tables` lists views as well as base tables, so this also answers for the
    // view `fakturiuslugi`.
    bool hasTable(const std::string& db, const std::string& table) {
        return !admin
                    .rows("SELECT 1 FROM information_schema.tables WHERE table_schema='" + db +
                          "' AND table_name='" + table + "'")
                    .empty();
    }
    // The query has no ORDER BY: the rows come in the order the server reads the table, and the
    // tests with several version rows compare them in that order.
    Rows versions() { return admin.rows("SELECT ver FROM test.ver"); }

    // A session apart from the connections the upgrade works on. Statements sent through it name
    // their database, except where a test issues USE first.
    AdminDb admin;
};

// One expected row of `information_schema.columns`, found by table and column name and compared
// field by field in `expectReleaseSchema`.
struct ColumnCase {
    std::string table, column, columnType, nullable;
    // Three forms must be kept apart: nullopt is a NOT NULL column without a default, the text
    // "NULL" is a nullable column whose default is NULL, and a string default keeps its SQL
    // quotes, as in "'.'". Numeric defaults stand without quotes, as in "0.00".
    Value defaultValue; // as information_schema shows it
    // Character set of a text column; nullopt for numeric columns, which have none.
    Value charset;
};

// What the release leaves in one database, column by column.
const std::vector<ColumnCase> kColumns = {
    {"profakturi", "izjava", "tinyint(1)", "NO", std::nullopt, std::nullopt},
    {"profakturi", "transport", "decimal(10,2)", "NO", "0.00", std::nullopt},
    {"profakturi", "relacija", "varchar(100)", "YES", "NULL", "cp1251"},
    {"profakturi", "rbroj", "varchar(30)", "YES", "NULL", "cp1251"},
    {"fakturi", "izjava", "tinyint(1)", "NO", "0", std::nullopt},
    {"fakturi", "zabeleska", "text", "YES", "NULL", "cp1251"},
    {"fakturi", "certifikat", "varchar(20)", "YES", "NULL", "cp1251"},
    {"fakturi", "rbroj", "varchar(30)", "YES", "NULL", "cp1251"},
    {"korisnik", "upravitel", "varchar(50)", "NO", "'.'", "cp1251"},
    {"korisnik", "upravitell", "varchar(50)", "NO", "'.'", "cp1251"},
    {"korisnik", "normativzbirno", "int(1)", "NO", "0", std::nullopt},
    {"korisnik", "folder", "varchar(100)", "YES", "'c:\\\\orvena II\\\\backup\\\\'", "utf8mb3"},
    {"korisnik", "EMB", "varchar(10)", "YES", "NULL", "utf8mb3"},
    {"korisnik", "telefon", "varchar(20)", "YES", "NULL", "utf8mb3"},
    {"korisnik", "email", "varchar(50)", "YES", "NULL", "utf8mb3"},
    {"korisnik", "brgar", "varchar(30)", "NO", std::nullopt, "cp1251"},
    {"korisnik", "odobrenie", "varchar(30)", "NO", std::nullopt, "cp1251"},
    {"lica", "potpisnik", "int(1)", "NO", "0", std::nullopt},
    {"nalozi", "zabeleska", "varchar(100)", "YES", "NULL", "cp1251"},
    {"nalozi", "stopis", "varchar(250)", "NO", std::nullopt, "cp1251"},
    {"nalozi", "idsbroj", "varchar(18)", "YES", "'0'", "cp1251"},
    {"kurs", "NOK", "decimal(10,4)", "NO", "0.0000", std::nullopt},
    {"sbroj", "stproforma", "varchar(30)", "YES", "NULL", "cp1251"},
    {"sbroj", "stfirma", "varchar(50)", "NO", std::nullopt, "cp1251"},
    {"sbroj", "Sbr", "varchar(30)", "YES", "NULL", "cp1251"},
    {"faktur", "vidkoleti", "varchar(2)", "YES", "NULL", "cp1251"},
    {"faktura", "vidkoleti", "varchar(2)", "YES", "NULL", "cp1251"},
    {"fakturas", "vidkoleti", "varchar(2)", "YES", "NULL", "cp1251"},
    {"profaktura", "vidkoleti", "varchar(2)", "YES", "NULL", "cp1251"},
    {"ima4l", "rbroj", "varchar(30)", "YES", "NULL", "cp1251"},
    {"ima7l", "rbroj", "varchar(30)", "YES", "NULL", "cp1251"},
    {"vgradeni", "cena", "decimal(10,5)", "NO", std::nullopt, std::nullopt},
    {"uslugi", "cena", "decimal(10,5)", "NO", std::nullopt, std::nullopt},
    {"operacii", "Id", "int(11)", "NO", std::nullopt, std::nullopt},
    {"operacii", "opisEN", "varchar(50)", "YES", "NULL", "cp1251"},
    {"operacii", "opisDE", "varchar(50)", "YES", "NULL", "cp1251"},
    {"operacii", "em", "varchar(3)", "YES", "NULL", "cp1251"},
    {"operaciinalozi", "Id", "int(11)", "NO", std::nullopt, std::nullopt},
    {"operaciinalozi", "idnm", "int(11)", "YES", "NULL", std::nullopt},
    {"operaciinalozi", "operacija", "varchar(50)", "YES", "NULL", "cp1251"},
    {"operaciinalozi", "normativ", "decimal(10,2)", "YES", "NULL", std::nullopt},
    {"operaciinalozi", "em", "varchar(3)", "YES", "NULL", "cp1251"},
    {"operaciinalozi", "cena", "decimal(10,5)", "YES", "NULL", std::nullopt},
    {"operaciinalozi", "proizvoditel", "varchar(50)", "YES", "NULL", "cp1251"},
    {"operaciinalozi", "iznos", "decimal(10,2)", "YES", "NULL", std::nullopt},
    {"naloziopis", "Id", "int(11)", "NO", std::nullopt, std::nullopt},
    {"naloziopis", "idnm", "int(11)", "YES", "NULL", std::nullopt},
    {"naloziopis", "art", "varchar(30)", "YES", "NULL", "cp1251"},
    {"naloziopis", "style", "varchar(20)", "YES", "NULL", "cp1251"},
    {"naloziopis", "va", "varchar(20)", "YES", "NULL", "cp1251"},
    {"naloziopis", "color", "varchar(20)", "YES", "NULL", "cp1251"},
    {"naloziopis", "decade", "varchar(20)", "YES", "NULL", "cp1251"},
    {"naloziopis", "orderno", "varchar(20)", "YES", "NULL", "cp1251"},
    {"naloziopis", "posno", "varchar(20)", "YES", "NULL", "cp1251"},
};

// The order counts: the entry at index i must be stored with Id i + 1, so "Sewing" is 1 and "Label
// TKG 5 x 0.053" is 19. The texts are compared exactly, double spaces included. Two tests also
// spell out the count 19 and must change along with this list.
const std::vector<std::string> kOperations = {"Sewing",
                                              "Ironing",
                                              "100 % test",
                                              "Print",
                                              "Embroidery",
                                              "Allowance handling fabric",
                                              "Allowance handling accessories",
                                              "Wrap in tissue paper",
                                              "Tissue paper",
                                              "Polybag",
                                              "Commission laying  1 x 0.10",
                                              "Commission hanging  1 x 0.15",
                                              "Carton box size 2  1 x 0.500",
                                              "Carton box size 3  1 x 0.633",
                                              "Carton box size 4  1 x 0.930",
                                              "Price label 57980 D/H",
                                              "Accessories",
                                              "Roll. Label",
                                              "Label TKG 5 x 0.053"};

// Checks one upgraded database against the release's table structure. It is not purely a reader:
// it puts a probe row into `korisnik` and takes it out again.
void expectReleaseSchema(AdminDb& admin, const std::string& db) {
    for (const ColumnCase& c : kColumns) {
        SCOPED_TRACE(db + "." + c.table + "." + c.column);
        // BINARY makes the column name match by letter case too, so a column created as `emb` does
        // not pass for `EMB`, although the server treats both as the same name.
        Rows rows = admin.rows(
            "SELECT column_type, is_nullable, column_default, character_set_name "
            "FROM information_schema.columns WHERE table_schema='" +
            db + "' AND table_name='" + c.table + "' AND BINARY column_name='" + c.column + "'");
        // The lines below index the first row, so an absent column must end the function here.
        // ASSERT returns from this helper alone; the calling test goes on.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0], Value(c.columnType));
        EXPECT_EQ(rows[0][1], Value(c.nullable));
        EXPECT_EQ(rows[0][2], c.defaultValue);
        EXPECT_EQ(rows[0][3], c.charset);
    }
    // The stored folder default has single backslashes.
    admin.exec("INSERT INTO `" + db +
               "`.korisnik (ime, brgar, odobrenie) VALUES ('probe', '', '')");
    EXPECT_EQ(admin.scalar("SELECT folder FROM `" + db + "`.korisnik WHERE ime='probe'"),
              Value("c:\\orvena II\\backup\\"));
    // A mismatch above is an EXPECT, which does not return, so the probe row is removed in that
    // case as well and later checks see the table's own rows.
    admin.exec("DELETE FROM `" + db + "`.korisnik WHERE ime='probe'");

    // The names are joined in table order, so the one comparison shows both that `vidkoleti`
    // exists and that it comes after `koleti` and before `bruto`. A column added at the end of the
    // table would give "koleti,bruto,vidkoleti".
    for (const char* table : {"faktur", "faktura", "fakturas", "profaktura"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(admin.scalar("SELECT GROUP_CONCAT(column_name ORDER BY ordinal_position) "
                               "FROM information_schema.columns WHERE table_schema='" +
                               db + "' AND table_name='" + table +
                               "' AND column_name IN ('koleti','vidkoleti','bruto')"),
                  Value("koleti,vidkoleti,bruto"));
    }
    // The three tables the upgrade creates. Engine and collation are checked explicitly, as a
    // CREATE TABLE that left them out would take the defaults of the server or database.
    for (const char* table : {"operacii", "operaciinalozi", "naloziopis"}) {
        SCOPED_TRACE(table);
        Rows t = admin.rows("SELECT engine, table_collation FROM information_schema.tables "
                            "WHERE table_schema='" +
                            db + "' AND table_name='" + table + "'");
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(t[0][0], Value("MyISAM"));
        EXPECT_EQ(t[0][1], Value("cp1251_general_ci"));
        EXPECT_EQ(admin.scalar("SELECT extra FROM information_schema.columns WHERE table_schema='" +
                               db + "' AND table_name='" + table + "' AND column_name='Id'"),
                  Value("auto_increment"));
    }
    // The type must be VIEW: a base table of the same name and columns would hold a frozen copy of
    // the figures.
    EXPECT_EQ(admin.scalar("SELECT table_type FROM information_schema.tables WHERE table_schema='" +
                           db + "' AND table_name='fakturiuslugi'"),
              Value("VIEW"));
    EXPECT_EQ(admin.scalar("SELECT GROUP_CONCAT(column_name ORDER BY ordinal_position) FROM "
                           "information_schema.columns WHERE table_schema='" +
                           db + "' AND table_name='fakturiuslugi'"),
              Value("br,kolicina,vrednost,firma,id,uslugi,datum"));
}

// Expects the data of a database that had none of the release's rows beforehand. It does not fit
// one whose `operacii`, `zemja` or `ci` a test has filled in advance; those tests check their rows
// themselves.
void expectReleaseData(AdminDb& admin, const std::string& db) {
    SCOPED_TRACE(db);
    Rows operations =
        admin.rows("SELECT Id, opisEN, opisDE, em FROM `" + db + "`.operacii ORDER BY Id");
    // The loop below runs to the size of `kOperations` and indexes `operations` with it, so a
    // shorter result must stop here.
    ASSERT_EQ(operations.size(), kOperations.size());
    for (size_t i = 0; i < kOperations.size(); ++i) {
        // Ids running from 1 without gaps show that the rows went into an empty table once and in
        // list order.
        EXPECT_EQ(operations[i][0], Value(std::to_string(i + 1)));
        EXPECT_EQ(operations[i][1], Value(kOperations[i]));
        EXPECT_EQ(operations[i][2], std::nullopt);
        EXPECT_EQ(operations[i][3], Value("PCS"));
    }
    // `HR` is in the sample with the prefix HR and is changed to EU, while `RS` and `ME` are
    // added. The query would also return a duplicate, so a row inserted twice fails the
    // comparison.
    EXPECT_EQ(admin.rows("SELECT zemja, Drzava, pref FROM `" + db +
                         "`.zemja WHERE zemja IN ('RS','ME','HR') ORDER BY zemja"),
              (Rows{{"HR", "Хрватска", "EU"}, {"ME", "Црна Гора", "ME"}, {"RS", "Србија", "RS"}}));
    // One query covers two changes: office 1014 must have been added, and the test office 5555,
    // which the sample contains, must be gone.
    EXPECT_EQ(
        admin.rows("SELECT sifra, ispostava FROM `" + db + "`.ci WHERE sifra IN (1014, 5555)"),
        (Rows{{"1014", "ЦИ СКОПЈЕ 4"}}));
    EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM `" + db + "`.Norma"), Value("0"));
    // The typed foreign firm names of this database now read as registered.
    EXPECT_EQ(admin.rows("SELECT Id, stfirma FROM `" + db + "`.sbroj ORDER BY Id"),
              dbupgrade::test::normalisedFirmNames());
}

// The plain case: both databases go through the same steps and must meet the same expectations,
// and the version ends as a single row.
TEST_F(UpgradeStepsTest, FullUpgradeOfBazaAndBaza1) {
    dbupgrade::test::loadInstallation(admin);
    ASSERT_EQ(upgrade(), std::nullopt);
    for (const char* db : {"baza", "baza1"}) {
        SCOPED_TRACE(db);
        expectReleaseSchema(admin, db);
        expectReleaseData(admin, db);
    }
    EXPECT_EQ(versions(), (Rows{{kRelease}}));
}

TEST_F(UpgradeStepsTest, ViewGivesOneRowPerInvoiceDateAndProducer) {
    // The view is read in `baza` alone, so the second database is left out.
    dbupgrade::test::loadInstallation(admin, Baza1::None);
    ASSERT_EQ(upgrade(), std::nullopt);
    const std::string p1 = "Конфекција Јака ДООЕЛ", p2 = "Шивара Ѓорѓи ДОО";
    // Goods rows sum the invoice lines per producer; service rows sum the
    // services; the invoice without services still gives a row, with no producer.
    const std::multiset<std::vector<Value>> expected = {
        {"101", "1200.00", "4200.00", p1, "1", "0.00", "2019-10-07"},
        {"101", "800.00", "2000.00", p2, "2", "0.00", "2019-10-07"},
        {"102", "450.00", "2925.00", p1, "1", "0.00", "2019-10-22"},
        {"101", "0.00", "0.00", p1, "1", "240.00", "2019-10-07"},
        {"101", "0.00", "0.00", p2, "2", "320.00", "2019-10-07"},
        {"102", "0.00", "0.00", std::nullopt, std::nullopt, std::nullopt, "2019-10-22"},
    };
    // The casts fix the sums at two decimals. The values are compared as text, so "1200.00" must
    // not depend on the scale the view's expressions happen to have.
    Rows rows =
        admin.rows("SELECT br, CAST(kolicina AS DECIMAL(12,2)), CAST(vrednost AS DECIMAL(12,2)), "
                   "firma, id, CAST(uslugi AS DECIMAL(12,2)), datum FROM baza.fakturiuslugi");
    // Rows with the same `br` may come in either order, so they are compared as a multiset: the
    // order is ignored, but a row given twice still counts twice.
    EXPECT_EQ(std::multiset<std::vector<Value>>(rows.begin(), rows.end()), expected);
    // The order is checked separately and by `br` alone; equal neighbours are fine, as invoice 101
    // has four rows and 102 has two. The numbers are compared as integers, since as text "99"
    // would come after "101".
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_LE(std::stoi(*rows[i - 1][0]), std::stoi(*rows[i][0])) << "ordered by br";
}

TEST_F(UpgradeStepsTest, SecondRunChangesNothingButNorma) {
    dbupgrade::test::loadInstallation(admin);
    ASSERT_EQ(upgrade(), std::nullopt);
    // The first run has emptied `Norma`, so each database gets a row again. Without it the second
    // run's emptying would leave no trace to check.
    for (const char* db : {"baza", "baza1"})
        admin.exec(std::string("INSERT INTO `") + db +
                   "`.Norma (idnm, materijal, kolicina, em) VALUES (7, 'Конец', 1.5, 'KG')");
    auto before = dbupgrade::test::dump(admin, "baza", {}),
         before1 = dbupgrade::test::dump(admin, "baza1", {});

    ASSERT_EQ(upgrade(), std::nullopt);
    auto after = dbupgrade::test::dump(admin, "baza", {}),
         after1 = dbupgrade::test::dump(admin, "baza1", {});
    EXPECT_EQ(after["rows Norma"], Rows{});
    EXPECT_EQ(after1["rows Norma"], Rows{});
    // Shows that the first dump did contain the inserted row, so the empty list after the second
    // run comes from the run.
    ASSERT_EQ(before["rows Norma"].size(), 1u);
    // Emptying `Norma` also resets its auto-increment counter.
    for (auto* d : {&before, &after, &before1, &after1})
        d->erase("rows Norma"), d->erase("create Norma");
    // With `Norma` taken out, all that the two dumps hold must match, so a second run may neither
    // repeat an insert nor alter a table again.
    EXPECT_EQ(dbupgrade::test::differences(before, after), std::vector<std::string>{});
    EXPECT_EQ(dbupgrade::test::differences(before1, after1), std::vector<std::string>{});
    EXPECT_EQ(versions(), (Rows{{kRelease}}));
}

// A `baza1` cut off inside two steps ends exactly as a `baza1` upgraded in one go.
TEST_F(UpgradeStepsTest, CutOffBaza1EndsAsAFreshUpgrade) {
    // The reference result: a `baza1` with none of the release's changes, upgraded in one run and
    // dumped before the next load replaces it.
    dbupgrade::test::loadInstallation(admin, Baza1::PreRelease);
    ASSERT_EQ(upgrade(), std::nullopt);
    const auto fresh = dbupgrade::test::dumpInstallation(admin);

    dbupgrade::test::loadInstallation(admin, Baza1::CutOff);
    // Confirms before the run that the cut-off sample already has the first changes of two steps.
    // Without them this would be another fresh upgrade and the comparison would prove nothing.
    EXPECT_TRUE(hasColumn("baza1", "korisnik", "upravitel"));
    EXPECT_TRUE(hasTable("baza1", "operacii"));
    ASSERT_EQ(upgrade(), std::nullopt);
    EXPECT_EQ(dbupgrade::test::differences(dbupgrade::test::dumpInstallation(admin), fresh),
              std::vector<std::string>{});
    // The comparison above would also hold if both runs went wrong in the same way, so the result
    // is checked against the fixed expectations too.
    expectReleaseSchema(admin, "baza1");
    expectReleaseData(admin, "baza1");
}

TEST_F(UpgradeStepsTest, WithoutBaza1OnlyBazaIsUpgraded) {
    dbupgrade::test::loadInstallation(admin, Baza1::None);
    ASSERT_EQ(upgrade(), std::nullopt);
    expectReleaseSchema(admin, "baza");
    expectReleaseData(admin, "baza");
    // The run must skip the missing database, not create it, and must still write the version
    // stamp.
    EXPECT_TRUE(
        admin.rows("SELECT 1 FROM information_schema.schemata WHERE schema_name='baza1'").empty());
    EXPECT_EQ(versions(), (Rows{{kRelease}}));
}

// Each guard looks at its own database: what one already has does not stop
// the other from getting it. Within a step each statement is judged by its own
// probe: a first change already made is skipped, the others still run.
TEST_F(UpgradeStepsTest, GuardsAreJudgedPerDatabaseAndPerStatement) {
    dbupgrade::test::loadInstallation(admin, Baza1::PreRelease);
    // The default '-' differs from the release's '.', so the column's default shows afterwards
    // whether the run left this column alone.
    admin.exec("ALTER TABLE baza1.korisnik ADD COLUMN upravitel varchar(50) NOT NULL DEFAULT '-'");
    // Makes `baza1` the current database, so the catalogue's statement on the next line creates
    // its table there. The later statements on this session name their database.
    admin.exec("USE baza1");
    // Uses the upgrade's own CREATE text, so the table is the one an interrupted run would have
    // left.
    admin.exec(baza::joinLines(dbupgrade::entry("cmdOperacii").lines));
    admin.exec("INSERT INTO baza1.operacii (opisEN, em) VALUES ('Cutting', 'PCS')");
    // Column names ignore letter case, so this `emb` counts as the release's `EMB` although its
    // length differs. The probe then finds the change made.
    admin.exec("ALTER TABLE baza1.korisnik ADD COLUMN emb varchar(13) NULL");
    // The opposite case to the ones above: here `baza` has the column and `baza1` lacks it.
    admin.exec("ALTER TABLE baza.kurs ADD COLUMN NOK decimal(10,4) NOT NULL DEFAULT '1.0000'");
    ASSERT_EQ(upgrade(), std::nullopt);

    struct Presence {
        std::string db, table, column;
        bool present;
    };
    // In `baza1` the existing `upravitel` and `emb` hold back the columns that come with them:
    // `upravitell` for the one, `telefon` and `email` for the other. `lica.potpisnik` has a probe
    // of its own and is still added. In `baza` nothing stands in the way, so all of these arrive.
    const std::vector<Presence> cases = {
        {"baza", "korisnik", "upravitell", true},   {"baza", "lica", "potpisnik", true},
        {"baza1", "korisnik", "upravitell", false}, {"baza1", "lica", "potpisnik", true},
        {"baza", "korisnik", "telefon", true},      {"baza1", "korisnik", "telefon", false},
        {"baza1", "korisnik", "email", false},      {"baza1", "kurs", "NOK", true},
        {"baza1", "profakturi", "transport", true}, {"baza1", "faktur", "vidkoleti", true},
    };
    for (const Presence& c : cases)
        EXPECT_EQ(hasColumn(c.db, c.table, c.column), c.present)
            << c.db << "." << c.table << "." << c.column;
    for (const char* db : {"baza", "baza1"})
        for (const char* table : {"operaciinalozi", "naloziopis"})
            EXPECT_TRUE(hasTable(db, table)) << db << "." << table;
    // The operations are added only to an `operacii` that holds none.
    EXPECT_EQ(admin.rows("SELECT Id, opisEN FROM baza1.operacii"), (Rows{{"1", "Cutting"}}));
    EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza.operacii"), Value("19"));
    // Still '-' and not '.', so the run neither replaced nor modified the column that was there.
    EXPECT_EQ(admin.scalar("SELECT column_default FROM information_schema.columns WHERE "
                           "table_schema='baza1' AND table_name='korisnik' AND "
                           "column_name='upravitel'"),
              Value("'-'"));
    // The value set in `baza` before the run stays; the release itself would have given 0.0000.
    EXPECT_EQ(admin.scalar("SELECT column_default FROM information_schema.columns WHERE "
                           "table_schema='baza' AND table_name='kurs' AND column_name='NOK'"),
              Value("1.0000"));
    // `baza1` is left out because its `operacii` holds "Cutting" in place of the release's 19
    // operations.
    expectReleaseData(admin, "baza");
    EXPECT_EQ(versions(), (Rows{{kRelease}}));
}

// The content of `test.ver` before a run, inserted in this order, and the rows expected after it.
struct VersionCase {
    const char* name;
    std::vector<Value> before;
    Rows after;
};

// The stamp replaces the first row and leaves the others: 18.05.02, 19.10.01, 17.01.01 becomes
// 19.11.04, 19.10.01, 17.01.01. Two cases are easy to break: with two equal rows, an update that
// matches on the value would change both, and a first row holding NULL is not found by a
// comparison with =.
TEST_F(UpgradeStepsTest, StampWritesTheFirstRowOrInsertsOne) {
    const std::vector<VersionCase> cases = {
        {"one row", {"19.10.01"}, {{kRelease}}},
        {"empty", {}, {{kRelease}}},
        {"several rows",
         {"18.05.02", "19.10.01", "17.01.01"},
         {{kRelease}, {"19.10.01"}, {"17.01.01"}}},
        {"already current", {kRelease}, {{kRelease}}},
        {"first two alike", {"19.10.01", "19.10.01"}, {{kRelease}, {"19.10.01"}}},
        {"first row without a value", {std::nullopt, "19.10.01"}, {{kRelease}, {"19.10.01"}}},
        {"only a row without a value", {std::nullopt}, {{kRelease}}},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case needs a fresh load, since the run of the case before has already upgraded the
        // databases.
        dbupgrade::test::loadInstallation(admin, Baza1::None);
        admin.exec("DELETE FROM test.ver");
        // A missing value is written as the bare word NULL; in quotes it would be stored as a
        // four-letter text.
        for (const Value& v : c.before)
            admin.exec("INSERT INTO test.ver (ver) VALUES (" + (v ? "'" + *v + "'" : "NULL") + ")");
        ASSERT_EQ(upgrade(), std::nullopt);
        EXPECT_EQ(versions(), c.after);
    }
}

// Reference rows that a database already has are left as they are, each
// database judged by its own tables; the test office 5555 goes on every run.
TEST_F(UpgradeStepsTest, ReferenceRowsAlreadyPresentAreKept) {
    dbupgrade::test::loadInstallation(admin);
    // The rows put in beforehand differ in text from the release's own, so the result shows
    // whether they were kept or overwritten. `baza` gets 1014 and `RS`, `baza1` gets `ME`; what
    // each lacks must still be added.
    admin.exec("INSERT INTO baza.ci (sifra, ispostava) VALUES (1014, 'ЦИ СКОПЈЕ 4 (стара)')");
    admin.exec("INSERT INTO baza.zemja (zemja, Drzava, pref) VALUES ('RS', 'Р. Србија', 'XS')");
    admin.exec("INSERT INTO baza1.zemja (zemja, Drzava, pref) VALUES ('ME', 'Монтенегро', 'XM')");
    ASSERT_EQ(upgrade(), std::nullopt);

    struct Case {
        std::string query;
        Rows expected;
    };
    const std::vector<Case> cases = {
        {"SELECT sifra, ispostava FROM baza.ci WHERE sifra IN (1014, 5555)",
         {{"1014", "ЦИ СКОПЈЕ 4 (стара)"}}},
        {"SELECT sifra, ispostava FROM baza1.ci WHERE sifra IN (1014, 5555)",
         {{"1014", "ЦИ СКОПЈЕ 4"}}},
        {"SELECT zemja, Drzava, pref FROM baza.zemja WHERE zemja IN ('RS','ME') ORDER BY zemja",
         {{"ME", "Црна Гора", "ME"}, {"RS", "Р. Србија", "XS"}}},
        {"SELECT zemja, Drzava, pref FROM baza1.zemja WHERE zemja IN ('RS','ME') ORDER BY zemja",
         {{"ME", "Монтенегро", "XM"}, {"RS", "Србија", "RS"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(admin.rows(c.query), c.expected) << c.query;
    EXPECT_EQ(versions(), (Rows{{kRelease}}));
}

// A column probe finds nothing when the whole table is missing; the addition
// it guards then runs and fails with the server's message, ending the run.
TEST_F(UpgradeStepsTest, GuardedAdditionOnMissingTableFails) {
    dbupgrade::test::loadInstallation(admin);
    admin.exec("DROP TABLE baza.kurs");
    // A failure reads as database, step number, component name and then the server's message. The
    // tests compare it whole, so renumbering or renaming a step changes these texts.
    EXPECT_EQ(upgrade(), std::string("baza, step 13 (AlterNOK): Table 'baza.kurs' doesn't exist."));
    // Steps before 13 have taken effect and stay, later ones are missing, and the pass over
    // `baza1` has not begun.
    EXPECT_TRUE(hasColumn("baza", "fakturi", "zabeleska"));
    EXPECT_FALSE(hasColumn("baza", "korisnik", "normativzbirno"));
    EXPECT_FALSE(hasColumn("baza1", "kurs", "NOK"));
    EXPECT_EQ(versions(), (Rows{{"19.10.01"}}));
}

// One SQL statement that damages the loaded installation, and the full message the run must then
// end with.
struct StopCase {
    const char* name;
    const char* setup;
    std::string message;
};

// Without a version table the run stops right after emptying `Norma`.
TEST_F(UpgradeStepsTest, MissingVersionTableStopsAfterNormaWasEmptied) {
    const std::vector<StopCase> cases = {
        {"no database test", "DROP DATABASE test", "baza, step 2 (ver): Unknown database 'test'"},
        {"no table ver", "DROP TABLE test.ver",
         "baza, step 2 (ver): Table 'test.ver' doesn't exist."},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        dbupgrade::test::loadInstallation(admin);
        admin.exec(c.setup);
        EXPECT_EQ(upgrade(), c.message);
        // These four checks pin the point of the stop. `baza.Norma` is emptied in step 1, while
        // `baza1` keeps its four rows, `HR` its old prefix, and `profakturi` has no new column.
        EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza.Norma"), Value("0"));
        EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza1.Norma"), Value("4"));
        EXPECT_EQ(admin.scalar("SELECT pref FROM baza.zemja WHERE zemja='HR'"), Value("HR"));
        EXPECT_FALSE(hasColumn("baza", "profakturi", "izjava"));
    }
}

// A failing statement ends the run there: what ran before stays, nothing after runs.
TEST_F(UpgradeStepsTest, FailingStepStopsEverythingAfterIt) {
    dbupgrade::test::loadInstallation(admin);
    // A statement of step 5 refers to this column of `fakturi`, so the server rejects it there.
    admin.exec("ALTER TABLE baza.fakturi DROP COLUMN izjava");
    EXPECT_EQ(upgrade(),
              std::string("baza, step 5 (alterfakturi): Unknown column 'izjava' in 'fakturi'"));
    // Steps 1 to 4 are done: the prefix is changed and `profakturi.izjava` exists. Office 5555 is
    // still there and 1014 is missing, since `ci` is not reached until step 6.
    EXPECT_EQ(admin.scalar("SELECT pref FROM baza.zemja WHERE zemja='HR'"), Value("EU"));
    EXPECT_TRUE(hasColumn("baza", "profakturi", "izjava"));
    EXPECT_EQ(admin.rows("SELECT sifra FROM baza.ci WHERE sifra IN (1014, 5555)"),
              (Rows{{"5555"}}));
    EXPECT_FALSE(hasTable("baza", "operacii"));
    EXPECT_FALSE(hasColumn("baza1", "profakturi", "izjava"));
    EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza1.Norma"), Value("4"));
    EXPECT_EQ(versions(), (Rows{{"19.10.01"}}));
}

// A failure in the second pass leaves `baza` done, `baza1` partly done, no stamp.
TEST_F(UpgradeStepsTest, FailureInBaza1PassLeavesBazaUpgradedAndNoStamp) {
    dbupgrade::test::loadInstallation(admin);
    admin.exec("DROP TABLE baza1.ima7l");
    EXPECT_EQ(upgrade(),
              std::string("baza1, step 26 (MRNima71): Table 'baza1.ima7l' doesn't exist."));
    expectReleaseSchema(admin, "baza");
    expectReleaseData(admin, "baza");
    // The operations went in before step 26, so the pass over `baza1` keeps the changes it had
    // made by then.
    EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza1.operacii"), Value("19"));
    // The column changes after the failing one did not run.
    EXPECT_EQ(admin.scalar(
                  "SELECT column_type FROM information_schema.columns WHERE table_schema='baza1' "
                  "AND table_name='nalozi' AND column_name='stopis'"),
              Value("varchar(100)"));
    EXPECT_FALSE(hasTable("baza1", "fakturiuslugi"));
    // The stamp comes after both passes, so a failure in the second one leaves the old version
    // although `baza` is complete.
    EXPECT_EQ(versions(), (Rows{{"19.10.01"}}));
}

// The main connection and the catalogue's objects on it, as a run has them.
struct Objects {
    // The two connections must be declared before `objects`, which is built from them: members are
    // initialised in this order and destroyed in reverse.
    baza::Connection main{"MyConnection1", "baza", baza::SqlMode::Lenient,
                          baza::test::scratchSettings()};
    baza::Connection version{"MyConnection2", "test", baza::SqlMode::Lenient,
                             baza::test::scratchSettings()};
    dbupgrade::CatalogueObjects objects{main, version};

    // Connects the main connection alone; `version` is handed over without a connect here.
    Objects() { main.connect(); }
    // The database the server says the main connection is on.
    Value serverDatabase() {
        // Asks the server itself. `main.database()` gives the connection object's own answer, and
        // the test compares both, so a difference between the two would show.
        baza::Query current(main, "current", {"SELECT DATABASE() AS db"});
        current.open();
        current.first();
        return current.field("db");
    }
};

// The statements the sequence starts, in order.
struct StartedStatements : dbupgrade::SequenceObserver {
    // Entries look like "baza 6 ci", the same form in which the test writes down the statements
    // listed by the check.
    std::vector<std::string> started;
    void statementStarting(const std::string& database, int position,
                           std::string_view component) override {
        started.push_back(database + " " + std::to_string(position) + " " + std::string(component));
    }
    // The endings are not recorded: the comparison is about which statements were begun, and that
    // includes the one that fails.
    void statementEnded(const std::string&, int, std::string_view, double, unsigned long long,
                        int) override {}
    void stepEnded(const std::string&, int, std::string_view, double, int) override {}
};

// Whether a statement is due is one judgement for the check and the run: a
// probe that reads a table that is not there finds its change missing, so
// the run goes on to exactly the statements the check listed, and the
// statement then fails with the server's message.
TEST_F(UpgradeStepsTest, CheckAndRunAgreeOnAProbeOfAMissingTable) {
    dbupgrade::test::loadInstallation(admin);
    admin.exec("DROP TABLE baza.ci");
    Objects o;
    const dbupgrade::CheckReport report = dbupgrade::checkUpgrade(o.objects);
    std::vector<std::string> listed;
    // The run ends in step 6 of `baza`, so the check's list is cut at the same point; what it
    // lists beyond that is not started.
    for (const dbupgrade::StepReport& step : report.steps)
        if (step.database == "baza" && step.position <= 6)
            for (const std::string& statement : step.statements)
                listed.push_back("baza " + std::to_string(step.position) + " " + statement);
    // The next line calls back(), which has no defined result on an empty vector.
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed.back(), "baza 6 ci");
    // Index 5 is step 6 of `baza`, as positions count from 1.
    EXPECT_EQ(report.steps.at(5).state, dbupgrade::StepState::Pending);

    StartedStatements observer;
    try {
        // Runs on the same connections and objects the check has just used, so it also depends on
        // the check leaving them ready for a run.
        dbupgrade::UpgradeSteps(o.objects, kRelease, &observer).run();
        ADD_FAILURE() << "the run went through without `baza`.`ci`";
    } catch (const dbupgrade::StepError& error) {
        EXPECT_EQ(std::string(error.what()), "baza, step 6 (ci): Table 'baza.ci' doesn't exist.");
        EXPECT_EQ(error.code(), baza::server_error::kNoSuchTable);
    }
    // Equal lists mean the same statements in the same order, with the failing `ci` as the last
    // one started.
    EXPECT_EQ(observer.started, listed);
    EXPECT_EQ(versions(), (Rows{{"19.10.01"}}));
}

// The check switches to `baza1` for the probes that read the current
// database, and puts the main connection back on `baza`, also when a probe
// of the `baza1` pass ends it with an error.
TEST_F(UpgradeStepsTest, CheckLeavesTheMainConnectionWhereItFoundIt) {
    struct Case {
        const char* name;
        std::vector<std::string> setup;
        unsigned error; // 0: the check goes through
    };
    const std::vector<Case> cases = {
        {"the check goes through", {}, 0},
        // A view whose table is gone: the probe ci1014 fails with neither
        // "no such table" nor "no such column" in the `baza1` pass.
        {"a probe of baza1 fails",
         {"DROP TABLE baza1.ci", "CREATE TABLE baza1.ci_gone (sifra int)",
          "CREATE VIEW baza1.ci AS SELECT sifra FROM baza1.ci_gone", "DROP TABLE baza1.ci_gone"},
         1356},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dbupgrade::test::loadInstallation(admin);
        // The order of the setup matters: the name `ci` is free once the table is dropped, and the
        // view can be created only while `ci_gone` still exists.
        for (const std::string& statement : c.setup)
            admin.exec(statement);
        // New connections for each case, so the state one check leaves behind cannot carry over
        // into the next.
        Objects o;
        try {
            const dbupgrade::CheckReport report = dbupgrade::checkUpgrade(o.objects);
            // Reaching this line means no error was thrown, so a case that expects one fails here.
            EXPECT_EQ(c.error, 0u);
            // Steps of `baza1` in the report show that the check did work on the second database.
            // Otherwise finding the connection on `baza` afterwards would say little.
            EXPECT_TRUE(std::any_of(report.steps.begin(), report.steps.end(),
                                    [](const auto& step) { return step.database == "baza1"; }));
        } catch (const baza::DbError& error) {
            EXPECT_EQ(error.code(), c.error) << error.what();
        }
        // Runs after success and after a caught error alike, so both ways out of the check must
        // restore the connection.
        EXPECT_EQ(o.main.database(), "baza");
        EXPECT_EQ(o.serverDatabase(), Value("baza"));
        EXPECT_FALSE(o.objects.query("ver").isOpen()) << "the upgrade reads `ver` afresh";
    }
}

} // namespace
