// Foreign firm names rewritten to the register's spelling, on the scratch server.
#include "installation.h"

#include <baza_data/connection.h>
#include <baza_data/query.h>
#include <baza_data/statement.h>
#include <catalogue.h>
#include <firm_names.h>
#include <test_db.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include <string>
#include <vector>

using baza::Value;
using baza::test::AdminDb;

namespace {

// Checks how typed firm names turn into registered ones, from two text helpers up to the whole
// pass on a database. A table of small cases goes twice through FirmPass, which ties the
// catalogue's statements to one connection, and the sample installation is compared with a known
// result. Finally two databases get the same random names: onePerName rewrites one name by name,
// FirmPass the other in one pass, and the stored bytes must agree. The tables must be filled
// before either rewrite runs.
TEST(FirmNameText, UpperLatinChangesOnlyAToZ) {
    struct Case {
        std::string in, out;
    };
    // The row "az{@`AZ09" holds the neighbours of both letter ranges: "`" and "{" lie just outside
    // a to z, "@" just before A. Letters such as ü and ѓ are several UTF-8 bytes, none of them in
    // the ASCII range, and must come through unchanged.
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
    // In LIKE, "%" and "_" are wildcards and the backslash escapes them, so each of the three gets
    // a backslash, and one bare "%" at the end admits any continuation. Thus 10% becomes 10\%%,
    // which finds "10% Textil" but not "100 Prozent GmbH".
    const std::vector<Case> cases = {
        {"moda ital", "moda ital%"}, {"10%", "10\\%%"},       {"A_B", "A\\_B%"},
        {"A\\B", "A\\\\B%"},         {"%_\\", "\\%\\_\\\\%"}, {"Текстил", "Текстил%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dbupgrade::beginsWithPattern(c.in), c.out) << c.in;
}

// Quotes a text for direct use in an SQL statement: O'Brien becomes 'O\'Brien'. The backslash
// escapes hold only in a session whose SQL mode lacks NO_BACKSLASH_ESCAPES.
std::string literal(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "'";
}

// The pass's components from the catalogue, on one connection.
struct FirmPass {
    explicit FirmPass(baza::Connection& db)
        : qStranski(db, "qStranski", dbupgrade::entry("qStranski").lines),
          qFirmi(db, "qFirmi", dbupgrade::entry("qFirmi").lines),
          chains(db, "FirmMapChains", dbupgrade::entry("FirmMapChains").lines),
          drop(db, "FirmMapDrop", dbupgrade::entry("FirmMapDrop").lines),
          create(db, "FirmMapCreate", dbupgrade::entry("FirmMapCreate").lines),
          insert(db, "FirmMapInsert", dbupgrade::entry("FirmMapInsert").lines),
          set(db, "FirmMapSet", dbupgrade::entry("FirmMapSet").lines),
          rewrite(db, "AlterSJoin", dbupgrade::entry("AlterSJoin").lines) {}
    void run() {
        // The braces fill the argument by position, and chains comes sixth here although it is
        // declared third. Several members share a type, so a swapped pair would still compile.
        dbupgrade::normaliseFirmNames(
            {qStranski, qFirmi, drop, create, insert, chains, set, rewrite});
    }
    // Each component is bound to the connection given to the constructor, which must outlive this
    // object.
    baza::Query qStranski, qFirmi, chains;
    baza::Statement drop, create, insert, set, rewrite;
};

// One row of the table below: a register, the typed names, and what the pass must leave. The
// entries of before and after correspond by position, which load and names() keep through Id.
struct FirmCase {
    const char* name;
    std::vector<std::string> register_; // stfirmi.ime, in insertion order
    std::vector<std::string> before;    // sbroj.stfirma by Id
    std::vector<std::string> after;
};

// Every row is run twice, so its after list must also be what a further pass leaves. The last two
// rows hold the same names in opposite order and end differently: when "nordtex" goes first, its
// result is caught by the later update for "NORDTEX AB  " and both end as "NORDTEX AB  LTD"; when
// it goes last, it stays "NORDTEX AB".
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
    {"quote kept", {"O'Brien & Sons"}, {"o'brien"}, {"O'BRIEN & SONS"}},
    {"trailing blanks of a typed name",
     {"Nordtex AB"},
     {"Nordtex AB", "nordtex ab  "},
     {"NORDTEX AB", "NORDTEX AB"}},
    // One update per name in walk order: the rows of "nordtex", once written as
    // "NORDTEX AB", equal the later typed name "NORDTEX AB  " and follow it.
    {"rows carried on to a later typed name",
     {"Nordtex AB", "Nordtex AB  Ltd"},
     {"nordtex", "NORDTEX AB  "},
     {"NORDTEX AB  LTD", "NORDTEX AB  LTD"}},
    {"a later typed name written first carries nothing on",
     {"Nordtex AB", "Nordtex AB  Ltd"},
     {"NORDTEX AB  ", "nordtex"},
     {"NORDTEX AB  LTD", "NORDTEX AB"}},
};

class FirmNamesTest : public ::testing::Test {
  protected:
    void SetUp() override { admin.recreateDatabase("dbupgrade_firms"); }
    void TearDown() override { admin.dropDatabase("dbupgrade_firms"); }

    void load(const FirmCase& c) {
        // load runs once per case on the same database. New tables also start Id again at 1, so
        // the row order is that of the case's lists.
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

    // The typed names in insertion order. A NULL would appear as <NULL> and so could not pass for
    // an empty name.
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
    // One set of components serves all cases, so the test also shows that nothing left over from
    // one run disturbs the next.
    FirmPass pass(db);
    for (const FirmCase& c : kCases) {
        SCOPED_TRACE(c.name);
        load(c);
        pass.run();
        EXPECT_EQ(names(), c.after);
        // A second pass finds every rewritten name registered as it now is.
        pass.run();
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
    // Must come before the pass: this is the column change that turns NULL names into empty ones,
    // which the pass then leaves alone.
    baza::Statement(db, "AlterSbroj", dbupgrade::entry("AlterSbroj").lines).execute();
    FirmPass(db).run();
    EXPECT_EQ(admin.rows("SELECT Id, stfirma FROM dbupgrade_firms.sbroj ORDER BY Id"),
              dbupgrade::test::normalisedFirmNames());
    admin.dropDatabase("dbupgrade_firms");
}

// The rewrite as one update per typed name, in the order qStranski lists them,
// through the catalogue's per-name statement AlterS: what the one pass must equal.
void onePerName(baza::Connection& db) {
    baza::Query qStranski(db, "qStranski", dbupgrade::entry("qStranski").lines);
    baza::Query qFirmi(db, "qFirmi", dbupgrade::entry("qFirmi").lines);
    baza::Statement alterS(db, "AlterS", dbupgrade::entry("AlterS").lines);
    qStranski.open();
    for (qStranski.first(); !qStranski.eof(); qStranski.next()) {
        const Value name = qStranski.field("stfirma");
        // The pattern for an empty name would be a bare "%", which fits every registered name, so
        // all empty records would take the first firm.
        if (!name || name->empty())
            continue;
        // The query is closed and opened again for each name, so that its rows belong to the
        // parameter just set.
        qFirmi.close();
        qFirmi.setParam(0, dbupgrade::beginsWithPattern(*name));
        qFirmi.open();
        // Nothing registered begins with this name, so its records keep it as typed.
        if (qFirmi.rowCount() == 0)
            continue;
        // When several registered names fit, the first row the server returns wins: for "Moda" in
        // the case table that is "Moda Milano".
        qFirmi.first();
        alterS.setParam(0, dbupgrade::upperLatin(*qFirmi.field("ime")));
        // Parameter 0 is the new spelling and parameter 1 the typed name it replaces. The update
        // works on the table as it stands, so it can also reach records that an earlier round has
        // just written.
        alterS.setParam(1, name);
        alterS.execute();
    }
}

// A register and typed names as a site has them, and as few have them:
// beginnings, case variants, trailing blanks, quotes, backslashes, "%", "_",
// Cyrillic, names longer than the column, and names registered only with more
// blanks inside.
void loadMixedFirms(AdminDb& admin, const std::string& db, int rows) {
    admin.recreateDatabase(db);
    admin.exec("CREATE TABLE `" + db +
               "`.stfirmi (Id int NOT NULL AUTO_INCREMENT PRIMARY KEY, ime varchar(100) DEFAULT "
               "NULL) ENGINE=MyISAM DEFAULT CHARSET=cp1251");
    admin.exec("CREATE TABLE `" + db +
               "`.sbroj (Id int NOT NULL AUTO_INCREMENT PRIMARY KEY, stfirma varchar(50) NOT "
               "NULL) ENGINE=MyISAM DEFAULT CHARSET=cp1251");
    const std::vector<std::string> stems = {
        "Nordtex AB",     "Moda Italia S.r.l.", "O'Brien & Sons",      "A\\B Ltd",
        "10% Textil",     "A_B Trade",          "Текстил Трејд ДООЕЛ", "Ѓорѓиевски Ко",
        "Baltic Wear OU", "Ќерамика Скопје",    "Tekstil Lux dooel",   "Moda Milano"};
    std::vector<std::string> register_;
    for (const std::string& stem : stems) {
        register_.push_back(stem);
        // Two blanks inside let a typed stem with trailing blanks match: "Nordtex AB  " is a
        // beginning of "Nordtex AB  Export".
        register_.push_back(stem + "  Export");
        // Even the shortest stem, "A\B Ltd" with 7 characters, gives 7 + 1 + 45 = 53, more than
        // the 50 that stfirma holds, while the longest still fits the 100 of ime.
        register_.push_back(stem + " " + std::string(45, 'x'));
    }
    register_.push_back("Nordtex AB ");
    std::string insert;
    for (const std::string& name : register_)
        insert += (insert.empty() ? "" : ",") + std::string("(") + literal(name) + ")";
    admin.exec("INSERT INTO `" + db + "`.stfirmi (ime) VALUES " + insert + ", (NULL)");

    // The fixed seed makes every call produce the same rows, so two databases filled by separate
    // calls start out equal.
    std::mt19937 random(20191104);
    // A number from 0 to n - 1; n must not be 0. Taking the remainder directly keeps the sequence
    // the same with every standard library, which the standard's distributions do not promise.
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    // Turns a registered name into something a user might have typed. Six of the eight draws
    // change it; the other two, under default, keep it as registered.
    auto variant = [&](const std::string& name) {
        std::string out = name;
        switch (pick(8)) {
        case 0: // a beginning
            // The length runs from 1 to the whole name and counts bytes, not characters.
            out = name.substr(0, 1 + pick(name.size()));
            break;
        case 1:
            // Lowers only ASCII capitals, by adding 0x20: A, 0x41, becomes a, 0x61. The bytes of
            // Cyrillic letters lie outside the range.
            for (char& c : out)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c + 0x20);
            break;
        case 2:
            out = dbupgrade::upperLatin(name);
            break;
        case 3:
            out += std::string(1 + pick(3), ' ');
            break;
        case 4:
            // No registered name begins like this, so these records must stay as they are.
            out = "Other " + std::to_string(pick(40));
            break;
        case 5:
            out = "";
            break;
        default:
            break;
        }
        return out;
    };
    insert.clear();
    for (int i = 0; i < rows; ++i) {
        std::string name = variant(register_[pick(register_.size())]);
        // Whole characters only: the column holds 50 of them.
        size_t at = 0;
        for (int characters = 0; at < name.size() && characters < 50; ++characters) {
            const unsigned char lead = static_cast<unsigned char>(name[at]);
            // The lead byte tells how many bytes the UTF-8 character takes. A Cyrillic letter
            // takes 2, so 50 characters may need up to 100 bytes.
            at += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        }
        // A beginning cut by bytes may end inside a Cyrillic letter, and at then lands one past
        // the end; without the min, resize would lengthen the name with a zero byte.
        name.resize(std::min(at, name.size()));
        insert += (insert.empty() ? "" : ",") + std::string("(") + literal(name) + ")";
        // Rows go out in batches of a little over 100000 bytes, which keeps single statements
        // bounded; the second condition sends the remainder after the last row.
        if (insert.size() > 100000 || i + 1 == rows) {
            admin.exec("INSERT INTO `" + db + "`.sbroj (stfirma) VALUES " + insert);
            insert.clear();
        }
    }
}

// The one pass leaves `sbroj` byte for byte as one update per name does, on a
// mixed register under each SQL mode that a server may have.
TEST(FirmNamesOnePass, EqualsOneUpdatePerNameUnderEverySqlMode) {
    AdminDb admin;
    // Kept because the loop changes this setting for the whole server; the end of the test puts it
    // back.
    const std::string globalMode = *admin.scalar("SELECT @@GLOBAL.sql_mode");
    const std::vector<std::string> modes = {globalMode,
                                            globalMode + ",ONLY_FULL_GROUP_BY",
                                            "ANSI",
                                            "STRICT_ALL_TABLES,NO_ZERO_DATE",
                                            "NO_BACKSLASH_ESCAPES,PAD_CHAR_TO_FULL_LENGTH",
                                            ""};
    const auto sbroj = [&](const std::string& db) {
        // HEX shows the stored bytes, so names that differ only in case or trailing blanks count
        // as different, though the column's collation treats them as equal.
        return admin.rows("SELECT Id, HEX(stfirma) FROM `" + db + "`.sbroj ORDER BY Id");
    };
    for (const std::string& mode : modes) {
        SCOPED_TRACE("sql_mode " + mode);
        // A global mode reaches only sessions that start afterwards, which is why connections a
        // and b are opened inside the loop, after this line.
        admin.exec("SET GLOBAL sql_mode='" + mode + "'");
        loadMixedFirms(admin, "dbupgrade_firms_a", 3000);
        loadMixedFirms(admin, "dbupgrade_firms_b", 3000);
        const auto before = sbroj("dbupgrade_firms_a");
        // Without equal starting rows, a difference at the end would say nothing about the two
        // ways of rewriting.
        ASSERT_EQ(before, sbroj("dbupgrade_firms_b"));
        try {
            baza::Connection a("MyConnection1", "dbupgrade_firms_a", baza::SqlMode::Lenient,
                               baza::test::scratchSettings());
            onePerName(a);
            baza::Connection b("MyConnection1", "dbupgrade_firms_b", baza::SqlMode::Lenient,
                               baza::test::scratchSettings());
            FirmPass(b).run();
        } catch (const std::exception& e) {
            FAIL() << e.what();
        }
        const auto expected = sbroj("dbupgrade_firms_a");
        // Two rewrites that both did nothing would also agree, so the reference has to have
        // changed something.
        EXPECT_NE(expected, before) << "nothing was rewritten";
        // The comparison sits inside EXPECT_TRUE, so a failure prints the short message and not
        // the values of the 3000 rows.
        EXPECT_TRUE(sbroj("dbupgrade_firms_b") == expected) << "the one pass differs";
    }
    admin.exec("SET GLOBAL sql_mode='" + globalMode + "'");
    admin.dropDatabase("dbupgrade_firms_a");
    admin.dropDatabase("dbupgrade_firms_b");
}

} // namespace
