// The release's catalogue: names, kinds, twins, and texts the wire can carry.
#include <baza_data/sql_text.h>
#include <baza_data/text_codec.h>
#include <catalogue.h>
#include <upgrade_steps.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

using dbupgrade::Kind;

namespace {

// Checks the release's catalogue of SQL entries against the two upgrade passes, whose steps name
// their probes and statements by string. This first test shows that each name resolves to an entry
// of the right kind; the later ones fix which entries the `baza1` pass takes, the exact lines of
// some probes, the joined text in its code page, and the table an entry is reported under. The
// tests read the program's built-in data and need no server.
TEST(Catalogue, NamesAreUniqueAndEveryStepFindsItsComponents) {
    std::set<std::string> names;
    for (const auto& e : dbupgrade::catalogue())
        EXPECT_TRUE(names.insert(e.name).second) << "twice: " << e.name;
    for (const auto* pass : {&dbupgrade::bazaPass(), &dbupgrade::baza1Pass()})
        for (const auto& step : *pass)
            for (const auto& command : step.commands) {
                // An empty probe name means that the statement runs without a question first, so
                // there is no entry to look up.
                if (!command.probe.empty()) {
                    EXPECT_EQ(dbupgrade::entry(command.probe).kind, Kind::Probe) << command.probe;
                }
                EXPECT_EQ(dbupgrade::entry(command.statement).kind, Kind::Statement)
                    << command.statement;
            }
    // The second pass is one step shorter because it has no step 2, the version stamp.
    EXPECT_EQ(dbupgrade::bazaPass().size(), 27u);
    EXPECT_EQ(dbupgrade::baza1Pass().size(), 26u);
    EXPECT_THROW(dbupgrade::entry("nosuch"), std::out_of_range);
    // The stamp goes over a connection of its own, not over that of the pass.
    EXPECT_EQ(dbupgrade::entry("ver").connection, dbupgrade::On::VersionTable);
}

// The second pass runs the twins where there are any and the shared entries
// elsewhere; `ci1` is an entry of its own, not the twin of `ci`.
TEST(Catalogue, SecondPassRunsTwinsOrTheSharedEntries) {
    // `position` is the step's number, not its index. The two lists run in parallel, one element
    // for each command of the step.
    struct Case {
        int position;
        std::vector<std::string> probes, statements;
    };
    // In step 10, for example, `ol_u1` guards the shared `alterupravitel` and `qryPotpisnik1`
    // guards the shared `alterol`: a probe needs a twin because it names its schema, while many
    // statements do not. An empty string marks a command without a probe.
    const std::vector<Case> cases = {
        {1, {""}, {"truncnorma"}},
        {4, {"izjava_p1"}, {"alterprofakturi"}},
        {6, {"ci1014"}, {"ci"}},
        {7, {""}, {"ci1"}},
        {10, {"ol_u1", "qryPotpisnik1"}, {"alterupravitel", "alterol"}},
        {11, {"zabeleska_nalozi1"}, {"alternalozi1"}},
        {16, {""}, {"AlterSbroj1"}},
        {25,
         {"qryOperacii1", "qryOperaciiNalozi1", "qryNaloziOpis1", "qryOperaciiRows1"},
         {"cmdOperacii1", "cmdOperaciiNalozi1", "cmdNaloziOpis1", "InsertOperacii1"}},
        {26,
         {"", "", "", "", "", "", "", "", ""},
         {"cmdKorisnik", "MRNFakturi1", "MRNProFakturi1", "MRNSBroj1", "MRNima41", "MRNima71",
          "cmdNalozi1", "AlterVgradeni1", "AlterUslugi1"}},
        {27, {"qryUslugi1"}, {"CreateFakUslugi1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        const auto& pass = dbupgrade::baza1Pass();
        // Searched by number, since the missing step 2 shifts the indexes of this pass: step 4 is
        // at index 2.
        auto step = std::find_if(pass.begin(), pass.end(),
                                 [&](const auto& s) { return s.position == c.position; });
        // Has to stop the test, because the iterator is dereferenced below.
        ASSERT_NE(step, pass.end());
        std::vector<std::string> probes, statements;
        for (const auto& command : step->commands) {
            probes.emplace_back(command.probe);
            statements.emplace_back(command.statement);
        }
        EXPECT_EQ(probes, c.probes);
        EXPECT_EQ(statements, c.statements);
    }
    // A probe's twin differs only in the schema it names.
    EXPECT_EQ(dbupgrade::entry("qryKor1").lines.back(),
              "WHERE table_schema='baza1' AND table_name='korisnik' AND column_name='emb'");
}

// The probes of the later statements of a step keep the three-line shape.
TEST(Catalogue, ProbesOfTheLaterStatementsOfAStep) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"qryPotpisnik",
         "WHERE table_schema='baza' AND table_name='lica' AND column_name='potpisnik'"},
        {"qryPotpisnik1",
         "WHERE table_schema='baza1' AND table_name='lica' AND column_name='potpisnik'"},
        {"qryOperaciiNalozi", "WHERE table_schema='baza' AND table_name='operaciinalozi'"},
        {"qryNaloziOpis1", "WHERE table_schema='baza1' AND table_name='naloziopis'"},
        {"qryOperaciiRows", "WHERE table_schema='baza' AND table_name='operacii' AND table_rows>0"},
    };
    for (const auto& [name, where] : cases) {
        const auto& e = dbupgrade::entry(name);
        EXPECT_EQ(e.kind, Kind::Probe) << name;
        // The prefix matches `qryOperaciiRows` and would match its twin. That probe asks whether
        // the table has rows, and `table_rows` is found in the tables view, not in the columns
        // view.
        const std::string from = name.rfind("qryOperaciiRows", 0) == 0
                                     ? "FROM information_schema.tables"
                                     : "FROM information_schema.columns";
        EXPECT_EQ(e.lines, (std::vector<std::string>{"SELECT *", from, where})) << name;
    }
}

TEST(Catalogue, TextsAreJoinedWithCrLfAndFitCp1251) {
    // A character that cp1251 lacks makes the conversion throw, so such a text fails here under
    // its entry's name and not in the middle of an upgrade.
    for (const auto& e : dbupgrade::catalogue())
        EXPECT_NO_THROW(baza::utf8ToCp1251(baza::joinLines(e.lines), e.name)) << e.name;
    const std::string view = baza::joinLines(dbupgrade::entry("CreateFakUslugi").lines);
    // The blank after "faktura" and the empty line belong to the stored text: lines are joined as
    // they are, without trimming or dropping empty ones.
    EXPECT_NE(view.find("from fakturi\r\njoin faktura \r\n"), std::string::npos);
    EXPECT_NE(view.find("AS \r\n\r\nselect"), std::string::npos);
    EXPECT_EQ(dbupgrade::entry("CreateFakUslugi").lines.size(), 23u);
    // `find` gives the offset of the converted name. It must equal the length of the ASCII text
    // before it, which shows that the name follows the opening quote directly and in single-byte
    // form.
    EXPECT_EQ(
        baza::utf8ToCp1251(dbupgrade::entry("RS").lines[0], "RS").find("\xD1\xF0\xE1\xE8\xBC\xE0"),
        std::string("INSERT INTO `zemja` (`zemja`, `Drzava`, `pref`) VALUES ('RS', '").size());
}

// The table a lock wait is reported under, read from each kind of text.
TEST(Catalogue, TableOfAnEntryIsTheOneItsTextNames) {
    // An entry's name is no guide to its table: `HR` works on `zemja`, `alterol` on `lica`, and
    // `ci`, `ci1` and `ci1014` all on `ci`. The spelling of the text is kept, so `truncnorma`
    // gives "Norma" with its capital.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"truncnorma", "Norma"},
        {"HR", "zemja"},
        {"ci", "ci"},
        {"ci1", "ci"},
        {"ci1014", "ci"},
        {"alterol", "lica"},
        {"AlterSbroj", "sbroj"},
        {"AlterSbroj1", "sbroj"},
        {"qStranski", "sbroj"},
        {"qFirmi", "stfirmi"},
        {"AlterS", "sbroj"},
        {"cmdOperacii", "operacii"},
        {"InsertOperacii1", "operacii"},
        {"CreateFakUslugi", "fakturiuslugi"},
        {"qryNOK1", "kurs"},
        {"qryUslugi", "fakturiuslugi"},
        {"ver", "ver"},
        {"Baza1Set", "information_schema.schemata"},
    };
    for (const auto& [name, table] : cases)
        EXPECT_EQ(dbupgrade::tableOf(name), table) << name;
}

} // namespace
