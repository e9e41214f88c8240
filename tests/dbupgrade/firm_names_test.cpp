// Foreign firm names rewritten to the register's spelling, on the scratch server.
#include "installation.h"

#include <catalogue.h>
#include <connection.h>
#include <firm_names.h>
#include <query.h>
#include <statement.h>
#include <test_db.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using baza::Value;
using baza::test::AdminDb;

namespace {

TEST(FirmNameText, UpperLatinChangesOnlyAToZ) {
    struct Case {
        std::string in, out;
    };
    const std::vector<Case> cases = {
        {"Moda Italia S.r.l.", "MODA ITALIA S.R.L."},
        {"Текстил Трејд дооел", "Текстил Трејд дооел"},
        {"Müller & Söhne GmbH", "MüLLER & SöHNE GMBH"},
        {"tekstil ѓорѓи ltd", "TEKSTIL ѓорѓи LTD"},
        {"az{@`AZ09", "AZ{@`AZ09"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dbupgrade::upperLatin(c.in), c.out) << c.in;
}

TEST(FirmNameText, PatternMatchesTheNameLiterallyAsABeginning) {
    struct Case {
        std::string in, out;
    };
    const std::vector<Case> cases = {
        {"moda ital", "moda ital%"}, {"10%", "10\\%%"},       {"A_B", "A\\_B%"},
        {"A\\B", "A\\\\B%"},         {"%_\\", "\\%\\_\\\\%"}, {"Текстил", "Текстил%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dbupgrade::beginsWithPattern(c.in), c.out) << c.in;
}

std::string literal(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "'";
}

struct FirmCase {
    const char* name;
    std::vector<std::string> register_; // stfirmi.ime, in insertion order
    std::vector<std::string> before;    // sbroj.stfirma by Id
    std::vector<std::string> after;
};

const std::vector<FirmCase> kCases = {
    {"no registered name begins with it", {"Nordtex AB"}, {"Baltic Wear OU"}, {"Baltic Wear OU"}},
    {"same name in other case",
     {"Tekstil Trade GmbH"},
     {"tekstil trade gmbh"},
     {"TEKSTIL TRADE GMBH"}},
    {"beginning of a registered name",
     {"Moda Italia S.r.l."},
     {"moda ital"},
     {"MODA ITALIA S.R.L."}},
    {"Cyrillic kept as registered",
     {"Текстил Трејд ДООЕЛ", "Tekstil Lux dooel"},
     {"Текстил", "tekstil lux"},
     {"Текстил Трејд ДООЕЛ", "TEKSTIL LUX DOOEL"}},
    {"Cyrillic compared without case",
     {"Текстил Трејд ДООЕЛ"},
     {"текстил трејд"},
     {"Текстил Трејд ДООЕЛ"}},
    {"first of two in the server's order",
     {"Moda Milano", "Moda Italia S.r.l."},
     {"Moda"},
     {"MODA MILANO"}},
    {"every record of a name",
     {"Nordtex AB"},
     {"nordtex", "Baltic", "nordtex"},
     {"NORDTEX AB", "Baltic", "NORDTEX AB"}},
    {"empty name stays empty", {"Tekstil Trade GmbH"}, {"", "tekstil"}, {"", "TEKSTIL TRADE GMBH"}},
    {"percent sign taken literally", {"100 Prozent GmbH", "10% Textil"}, {"10%"}, {"10% TEXTIL"}},
    {"percent sign alone matches nothing", {"Nordtex AB"}, {"%"}, {"%"}},
    {"underscore taken literally", {"AXB Trade", "A_B Trade"}, {"A_B"}, {"A_B TRADE"}},
    {"underscore finds no other letter", {"AXB Trade"}, {"A_B"}, {"A_B"}},
    {"backslash taken literally", {"AB Ltd", "A\\B Ltd"}, {"A\\B"}, {"A\\B LTD"}},
    {"empty register", {}, {"tekstil", ""}, {"tekstil", ""}},
    {"no records", {"Nordtex AB"}, {}, {}},
};

class FirmNamesTest : public ::testing::Test {
  protected:
    void SetUp() override { admin.recreateDatabase("dbupgrade_firms"); }
    void TearDown() override { admin.dropDatabase("dbupgrade_firms"); }

    void load(const FirmCase& c) {
        admin.exec("DROP TABLE IF EXISTS dbupgrade_firms.sbroj, dbupgrade_firms.stfirmi");
        admin.exec(
            "CREATE TABLE dbupgrade_firms.stfirmi (Id int NOT NULL AUTO_INCREMENT PRIMARY KEY, "
            "ime varchar(100) DEFAULT NULL) ENGINE=MyISAM DEFAULT CHARSET=cp1251");
        admin.exec(
            "CREATE TABLE dbupgrade_firms.sbroj (Id int NOT NULL AUTO_INCREMENT PRIMARY KEY, "
            "stfirma varchar(50) NOT NULL) ENGINE=MyISAM DEFAULT CHARSET=cp1251");
        for (const std::string& name : c.register_)
            admin.exec("INSERT INTO dbupgrade_firms.stfirmi (ime) VALUES (" + literal(name) + ")");
        // A NULL name in the register never matches.
        admin.exec("INSERT INTO dbupgrade_firms.stfirmi (ime) VALUES (NULL)");
        for (const std::string& name : c.before)
            admin.exec("INSERT INTO dbupgrade_firms.sbroj (stfirma) VALUES (" + literal(name) +
                       ")");
    }

    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (auto& row : admin.rows("SELECT stfirma FROM dbupgrade_firms.sbroj ORDER BY Id"))
            out.push_back(row[0].value_or("<NULL>"));
        return out;
    }

    AdminDb admin;
};

TEST_F(FirmNamesTest, NamesBecomeTheRegisteredSpellingInCapitals) {
    baza::Connection db("MyConnection1", "dbupgrade_firms", baza::SqlMode::Lenient,
                        baza::test::scratchSettings());
    baza::Query qStranski(db, "qStranski", dbupgrade::entry("qStranski").lines);
    baza::Query qFirmi(db, "qFirmi", dbupgrade::entry("qFirmi").lines);
    baza::Statement alterS(db, "AlterS", dbupgrade::entry("AlterS").lines);
    for (const FirmCase& c : kCases) {
        SCOPED_TRACE(c.name);
        load(c);
        dbupgrade::normaliseFirmNames(qStranski, qFirmi, alterS);
        EXPECT_EQ(names(), c.after);
        // A second pass finds every rewritten name registered as it now is.
        dbupgrade::normaliseFirmNames(qStranski, qFirmi, alterS);
        EXPECT_EQ(names(), c.after);
    }
}

// On the sample installation: typed names become registered ones, the empty
// names (including those that were NULL before the column became NOT NULL)
// stay empty instead of all taking the first registered firm.
TEST(FirmNamesOnInstallation, SampleRecordsAfterUpgradeOfTheirColumn) {
    AdminDb admin;
    admin.loadPreRelease("dbupgrade_firms");
    baza::Connection db("MyConnection1", "dbupgrade_firms", baza::SqlMode::Lenient,
                        baza::test::scratchSettings());
    baza::Statement(db, "AlterSbroj", dbupgrade::entry("AlterSbroj").lines).execute();
    baza::Query qStranski(db, "qStranski", dbupgrade::entry("qStranski").lines);
    baza::Query qFirmi(db, "qFirmi", dbupgrade::entry("qFirmi").lines);
    baza::Statement alterS(db, "AlterS", dbupgrade::entry("AlterS").lines);
    dbupgrade::normaliseFirmNames(qStranski, qFirmi, alterS);
    EXPECT_EQ(admin.rows("SELECT Id, stfirma FROM dbupgrade_firms.sbroj ORDER BY Id"),
              dbupgrade::test::normalisedFirmNames());
    admin.dropDatabase("dbupgrade_firms");
}

} // namespace
