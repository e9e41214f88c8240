// The release's catalogue: names, kinds, twins, and texts the wire can carry.
#include <catalogue.h>
#include <sql_text.h>
#include <text_codec.h>
#include <upgrade_sequence.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

using dbupgrade::Kind;

namespace {

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

TEST(Catalogue, NamesAreUniqueAndEveryStepFindsItsComponents) {
    std::set<std::string> names;
    for (const auto& e : dbupgrade::catalogue())
        EXPECT_TRUE(names.insert(e.name).second) << "twice: " << e.name;
    for (const auto* pass : {&dbupgrade::bazaPass(), &dbupgrade::baza1Pass()})
        for (const auto& step : *pass)
            for (const auto& command : step.commands) {
                if (!command.probe.empty()) {
                    EXPECT_EQ(dbupgrade::entry(command.probe).kind, Kind::Probe) << command.probe;
                }
                EXPECT_EQ(dbupgrade::entry(command.statement).kind, Kind::Statement)
                    << command.statement;
            }
    EXPECT_EQ(dbupgrade::bazaPass().size(), 27u);
    EXPECT_EQ(dbupgrade::baza1Pass().size(), 26u);
    EXPECT_THROW(dbupgrade::entry("nosuch"), std::out_of_range);
    EXPECT_EQ(dbupgrade::entry("ver").connection, dbupgrade::On::MyConnection2);
}

// A twin of the second pass: a probe names 'baza1' instead of 'baza'; a
// statement has the same lines.
TEST(Catalogue, TwinsDifferOnlyInTheSchemaTheyProbe) {
    const auto& first = dbupgrade::bazaPass();
    const auto& second = dbupgrade::baza1Pass();
    size_t j = 0;
    for (const auto& step : first) {
        if (step.action == dbupgrade::Step::Action::OpenVersion)
            continue;
        ASSERT_LT(j, second.size());
        const auto& twin = second[j++];
        EXPECT_EQ(step.action, twin.action);
        EXPECT_EQ(step.position, twin.position);
        ASSERT_EQ(step.commands.size(), twin.commands.size());
        for (size_t i = 0; i < step.commands.size(); ++i) {
            const auto& command = step.commands[i];
            const auto& twinCommand = twin.commands[i];
            if (!command.probe.empty()) {
                const auto& a = dbupgrade::entry(command.probe);
                const auto& b = dbupgrade::entry(twinCommand.probe);
                const bool namesSchema =
                    a.lines.back().find("table_schema='baza'") != std::string::npos;
                EXPECT_EQ(twinCommand.probe, namesSchema ? std::string(command.probe) + "1"
                                                         : std::string(command.probe));
                EXPECT_EQ(b.lines.back(),
                          replaced(a.lines.back(), "table_schema='baza'", "table_schema='baza1'"));
            }
            EXPECT_EQ(dbupgrade::entry(command.statement).lines,
                      dbupgrade::entry(twinCommand.statement).lines)
                << twinCommand.statement;
        }
    }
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
        const std::string from = name.rfind("qryOperaciiRows", 0) == 0
                                     ? "FROM information_schema.tables"
                                     : "FROM information_schema.columns";
        EXPECT_EQ(e.lines, (std::vector<std::string>{"SELECT *", from, where})) << name;
    }
}

TEST(Catalogue, TextsAreJoinedWithCrLfAndFitCp1251) {
    for (const auto& e : dbupgrade::catalogue())
        EXPECT_NO_THROW(baza::utf8ToCp1251(baza::joinLines(e.lines), e.name)) << e.name;
    const std::string view = baza::joinLines(dbupgrade::entry("CreateFakUslugi").lines);
    EXPECT_NE(view.find("from fakturi\r\njoin faktura \r\n"), std::string::npos);
    EXPECT_NE(view.find("AS \r\n\r\nselect"), std::string::npos);
    EXPECT_EQ(dbupgrade::entry("CreateFakUslugi").lines.size(), 23u);
    EXPECT_EQ(
        baza::utf8ToCp1251(dbupgrade::entry("RS").lines[0], "RS").find("\xD1\xF0\xE1\xE8\xBC\xE0"),
        std::string("INSERT INTO `zemja` (`zemja`, `Drzava`, `pref`) VALUES ('RS', '").size());
}

} // namespace
