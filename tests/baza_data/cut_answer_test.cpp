// Every read of the data layer, and every probe of dbupgrade and tariffload,
// with the server's answer cut: for each command the reading sends and each
// point in that command's answer (before its first packet, and after each
// packet but the last), a relay lets that much through and closes the
// connection. A cut answer must be a lost connection, never an empty or short
// result: a probe that read "no row" would make dbupgrade run a guarded
// statement again.
#include "../../dbupgrade/catalogue.h"
#include "../../tariffload/catalogue.h"
#include "cutting_relay.h"
#include "test_db.h"

#include <baza_data/connection.h>
#include <baza_data/db_error.h>
#include <baza_data/query.h>
#include <baza_data/statement.h>

#include <errmsg.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using baza::test::AdminDb;
using baza::test::CuttingRelay;

namespace {

// The scratch server's settings with the relay in its place.
baza::ConnectionSettings throughRelay(int port) {
    std::ifstream in(*baza::test::scratchSettings().optionFile);
    std::ostringstream out;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("host=", 0) != 0 && line.rfind("port=", 0) != 0 &&
            line.rfind("socket=", 0) != 0)
            out << line << "\n";
    out << "host=127.0.0.1\nport=" << port << "\n";
    baza::ConnectionSettings settings = baza::test::scratchSettings();
    settings.optionFile = baza::test::privatePath("cut-answer-relay.cnf");
    std::ofstream(*settings.optionFile) << out.str();
    return settings;
}

bool isLostConnection(unsigned code) {
    return code == CR_SERVER_LOST || code == CR_SERVER_GONE_ERROR ||
           code == CR_SERVER_LOST_EXTENDED;
}

// A reading: `make` builds what it needs on the connection (and may run
// commands to get there); the function it returns is the reading whose
// commands are cut.
struct Reading {
    std::string what;
    std::function<std::function<void()>(baza::Connection&)> make;
    // Whether `make` connects first; the connect itself is the reading when not.
    bool connected = true;
};

// A query opened; its rows are looked at, so that the reading is whole.
Reading opened(std::string what, std::vector<std::string> lines,
               std::vector<baza::Value> params = {}) {
    return {std::move(what), [lines, params](baza::Connection& c) {
                auto q = std::make_shared<baza::Query>(c, "q", lines);
                for (size_t i = 0; i < params.size(); ++i)
                    q->setParam(i, params[i]);
                return [q] {
                    q->open();
                    (void)q->rowCount();
                };
            }};
}

// A probe as the programs ask it: missing or not.
Reading probed(std::string what, std::vector<std::string> lines) {
    return {std::move(what), [lines](baza::Connection& c) {
                auto q = std::make_shared<baza::Query>(c, "probe", lines);
                return [q] { (void)baza::isMissing(*q); };
            }};
}

class CutAnswer : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        AdminDb admin;
        admin.loadPreRelease("baza");
        admin.loadPreRelease("baza1");
        // tarifi as the loader extends it, with a row of the 2019 list.
        std::string extend;
        for (const std::string& line : tariffload::catalogue::lines("c1"))
            extend += line + "\n";
        admin.exec("USE baza");
        admin.exec(extend);
        admin.exec("UPDATE tarifi SET y2019=1 LIMIT 1");
        admin.exec("CREATE TABLE baza.cuts (id INT PRIMARY KEY, name VARCHAR(600), note TEXT) "
                   "DEFAULT CHARSET=cp1251");
        // A value longer than a fetch buffer, read in a second step.
        admin.exec("INSERT INTO baza.cuts VALUES (1, 'един', NULL), (2, REPEAT('ж', 600), 'x'), "
                   "(3, 'три', '')");
        // Procedures send more than one result: their own, then the CALL's status.
        admin.exec("CREATE PROCEDURE baza.two_results(IN low INT) "
                   "BEGIN SELECT id, name FROM cuts WHERE id>=low; SELECT COUNT(*) FROM cuts; END");
        admin.exec("CREATE PROCEDURE baza.fails_after_a_result(IN low INT) "
                   "BEGIN SELECT id FROM cuts WHERE id>=low; SELECT * FROM no_such_table; END");
    }
    static void TearDownTestSuite() {
        AdminDb admin;
        admin.dropDatabase("baza");
        admin.dropDatabase("baza1");
    }

    // Runs the reading through the relay once to learn its commands and their
    // answers, then once per cut point, each on a fresh connection.
    void expectEveryCutIsAnError(const Reading& reading) {
        SCOPED_TRACE(reading.what);
        CuttingRelay relay(baza::test::scratchPort());
        const baza::ConnectionSettings settings = throughRelay(relay.port());
        std::vector<int> answers;
        {
            baza::Connection connection("cut", "baza", baza::SqlMode::Lenient, settings);
            if (reading.connected)
                connection.connect();
            const auto read = reading.make(connection);
            const int start = relay.commands();
            ASSERT_NO_THROW(read());
            for (int k = start + 1; k <= relay.commands(); ++k)
                answers.push_back(relay.answerPackets(k));
        }
        ASSERT_FALSE(answers.empty());
        for (size_t command = 1; command <= answers.size(); ++command)
            for (int packets = 0; packets < answers[command - 1]; ++packets) {
                SCOPED_TRACE("command " + std::to_string(command) + " of " +
                             std::to_string(answers.size()) + ", cut after " +
                             std::to_string(packets) + " of " +
                             std::to_string(answers[command - 1]) + " answer packets");
                baza::Connection connection("cut", "baza", baza::SqlMode::Lenient, settings);
                if (reading.connected)
                    connection.connect();
                const auto read = reading.make(connection);
                relay.cutAt(static_cast<int>(command),
                            packets == 0 ? CuttingRelay::Cut::AfterAnswer
                                         : CuttingRelay::Cut::InAnswer,
                            CuttingRelay::Scope::Connection, packets);
                try {
                    read();
                    ADD_FAILURE() << "the cut reading returned as if whole";
                } catch (const baza::DbError& error) {
                    EXPECT_TRUE(isLostConnection(error.code()))
                        << error.code() << " " << error.what();
                }
                EXPECT_TRUE(relay.hasCut());
            }
    }
};

TEST_F(CutAnswer, DataLayerReadingsFailWithALostConnection) {
    const std::vector<std::string> allRows = {"SELECT id, name, note", "FROM cuts", "ORDER BY id"};
    const Reading readings[] = {
        {"connect: character set, SQL mode, session settings",
         [](baza::Connection& c) { return [&c] { c.connect(); }; }, false},
        opened("query over the text protocol", allRows),
        opened("query with a parameter, prepared",
               {"SELECT id, name, note", "FROM cuts", "WHERE id>=:id", "ORDER BY id"}, {"1"}),
        opened("query with no row", {"SELECT id, name", "FROM cuts", "WHERE id<0"}),
        opened("prepared query with no row", {"SELECT id, name", "FROM cuts", "WHERE id<:id"},
               {"0"}),
        opened("procedure's results, text protocol", {"CALL two_results(1)"}),
        opened("procedure's results, prepared", {"CALL two_results(:low)"}, {"2"}),
        {"query read again",
         [allRows](baza::Connection& c) {
             auto q = std::make_shared<baza::Query>(c, "q", allRows);
             q->open();
             return [q] { q->reread(); };
         }},
        {"statement with a result",
         [allRows](baza::Connection& c) {
             auto s = std::make_shared<baza::Statement>(c, "s", allRows);
             return [s] {
                 baza::ResultSet result;
                 s->run(result);
             };
         }},
        {"text run on the connection",
         [](baza::Connection& c) { return [&c] { c.executeRaw("SELECT * FROM cuts"); }; }},
        {"checked delete of a row another user changed",
         [](baza::Connection& c) {
             AdminDb admin;
             admin.exec("REPLACE INTO baza.cuts VALUES (3, 'три', '')");
             auto q = std::make_shared<baza::Query>(
                 c, "q",
                 std::vector<std::string>{"SELECT id, name, note", "FROM cuts", "ORDER BY id"});
             q->setUpdateMode(baza::Query::UpdateMode::ByChangedColumns);
             q->open();
             q->moveTo(2);
             q->deleteRow();
             admin.exec("UPDATE baza.cuts SET note='changed' WHERE id=3");
             // The delete finds no row as read; a cut answer to the look-up
             // that follows must not read as "the row is gone".
             return [q] {
                 try {
                     q->applyUpdates();
                 } catch (const baza::RowChangedError&) {
                 }
             };
         }},
    };
    for (const Reading& reading : readings)
        expectEveryCutIsAnError(reading);
}

// An error in a later result of a CALL is the statement's error, on either
// protocol, and the connection serves the next statement.
TEST_F(CutAnswer, ErrorInALaterResultIsRaised) {
    baza::Connection connection("later", "baza", baza::SqlMode::Lenient,
                                baza::test::scratchSettings());
    const std::pair<const char*, bool> calls[] = {
        {"CALL fails_after_a_result(1)", false},   // text protocol
        {"CALL fails_after_a_result(:low)", true}, // prepared
    };
    for (const auto& [text, prepared] : calls) {
        SCOPED_TRACE(text);
        baza::Query call(connection, "call", {text});
        if (prepared)
            call.setParam(0, "1");
        try {
            call.open();
            ADD_FAILURE() << "the CALL succeeded";
        } catch (const baza::DbError& error) {
            EXPECT_EQ(error.code(), baza::server_error::kNoSuchTable) << error.what();
        }
        baza::Query next(connection, "next", {"SELECT COUNT(*) AS n FROM cuts"});
        next.open();
        EXPECT_EQ(next.field("n"), baza::Value("3"));
    }
}

TEST_F(CutAnswer, ProbesOfDbupgradeFailWithALostConnection) {
    int probes = 0;
    for (const dbupgrade::Entry& entry : dbupgrade::catalogue())
        if (entry.kind == dbupgrade::Kind::Probe) {
            expectEveryCutIsAnError(probed("dbupgrade probe " + entry.name, entry.lines));
            ++probes;
        }
    EXPECT_GT(probes, 40);
}

TEST_F(CutAnswer, ProbesOfTariffloadFailWithALostConnection) {
    namespace c = tariffload::catalogue;
    for (const char* name : {"qBaza1", "s1", "s2", "t1", "t2", "q2019", "qTarifaCollation"})
        expectEveryCutIsAnError(probed(std::string("tariffload probe ") + name, c::lines(name)));
    expectEveryCutIsAnError(opened("tariffload, tarifi whole", {"select *", "from tarifi"}));
    AdminDb admin;
    const baza::Value code = admin.scalar("SELECT tarifa FROM baza.tarifi LIMIT 1");
    ASSERT_TRUE(code);
    expectEveryCutIsAnError(opened("tariffload dopolna1, prepared", c::lines("dopolna1"), {code}));
}

} // namespace
