// The relay's counts, on which the cut tests choose their cut points: only
// commands that await an answer count, so a count is final once the client
// has its answer, whatever the relay's thread is doing.
#include "cutting_relay.h"
#include "test_db.h"

#include <errmsg.h>
#include <gtest/gtest.h>
#include <mysql.h>

#include <fstream>
#include <stdexcept>
#include <string>

using baza::test::CuttingRelay;

namespace {

// A plain Connector/C connection through the relay.
MYSQL* connectThrough(const CuttingRelay& relay) {
    MYSQL* m = mysql_init(nullptr);
    mysql_optionsv(m, MYSQL_READ_DEFAULT_FILE, baza::test::scratchSettings().optionFile->c_str());
    mysql_optionsv(m, MYSQL_READ_DEFAULT_GROUP, "baza-tools");
    if (!mysql_real_connect(m, "127.0.0.1", nullptr, nullptr, nullptr,
                            static_cast<unsigned>(relay.port()), nullptr, 0)) {
        const std::string error = mysql_error(m);
        mysql_close(m);
        throw std::runtime_error("through the relay: " + error);
    }
    return m;
}

void query(MYSQL* m, const char* sql) {
    ASSERT_EQ(mysql_query(m, sql), 0) << mysql_error(m);
    if (MYSQL_RES* res = mysql_store_result(m))
        mysql_free_result(res);
}

TEST(Relay, CountsTheCommandsThatAwaitAnAnswerAndTheirPackets) {
    CuttingRelay relay(baza::test::scratchPort());
    MYSQL* m = connectThrough(relay);
    EXPECT_EQ(relay.commands(), 0) << "the handshake is no command";
    // Read as soon as each answer is in, again and again: the counts are
    // final by then.
    constexpr int kQueries = 200;
    for (int k = 1; k <= kQueries; ++k) {
        query(m, "SELECT 1 AS one, 2 AS two");
        ASSERT_EQ(relay.commands(), k);
        // The column count, two columns, their end, the row, the end of the rows.
        ASSERT_EQ(relay.answerPackets(k), 6) << "query " << k;
    }

    MYSQL_STMT* stmt = mysql_stmt_init(m);
    const std::string sql = "SELECT ?";
    ASSERT_EQ(mysql_stmt_prepare(stmt, sql.data(), sql.size()), 0) << mysql_stmt_error(stmt);
    EXPECT_EQ(relay.commands(), kQueries + 1);
    // Closing the statement and quitting need no answer: not counted, so the
    // count after the client has gone is the one read while it was there.
    mysql_stmt_close(stmt);
    mysql_close(m);
    relay.waitUntilClientsClosed();
    EXPECT_EQ(relay.commands(), kQueries + 1);
    EXPECT_THROW(relay.answerPackets(kQueries + 2), std::out_of_range);
}

TEST(Relay, WaitingForClientsEndsOnlyWhenEveryConnectionHasClosed) {
    CuttingRelay relay(baza::test::scratchPort());
    MYSQL* m = connectThrough(relay);
    EXPECT_THROW(relay.waitUntilClientsClosed(std::chrono::milliseconds(300)), std::runtime_error);
    mysql_close(m);
    EXPECT_NO_THROW(relay.waitUntilClientsClosed());
}

TEST(Relay, CutsPartWayThroughAnAnswer) {
    CuttingRelay relay(baza::test::scratchPort());
    MYSQL* m = connectThrough(relay);
    // Everything but the end of the rows reaches the client.
    relay.cutAt(1, CuttingRelay::Cut::InAnswer, CuttingRelay::Scope::Connection, 5);
    ASSERT_EQ(mysql_query(m, "SELECT 1 AS one, 2 AS two"), 0) << "the columns came";
    EXPECT_EQ(mysql_store_result(m), nullptr);
    EXPECT_EQ(mysql_errno(m), static_cast<unsigned>(CR_SERVER_LOST)) << mysql_error(m);
    EXPECT_TRUE(relay.hasCut());
    mysql_close(m);
    EXPECT_THROW(relay.cutAt(1, CuttingRelay::Cut::InAnswer), std::invalid_argument);
    EXPECT_THROW(relay.cutAt(1, CuttingRelay::Cut::AfterAnswer, CuttingRelay::Scope::Connection, 2),
                 std::invalid_argument);
}

// Where the cut falls decides what the server did: a command cut before the
// server never runs, one cut after its answer ran and only its answer is lost.
TEST(Relay, ACutBeforeTheServerKeepsTheCommandFromItAndOneAfterTheAnswerDoesNot) {
    struct Case {
        CuttingRelay::Cut how;
        const char* rowsAfter;
    };
    const Case cases[] = {{CuttingRelay::Cut::BeforeServer, "0"},
                          {CuttingRelay::Cut::AfterAnswer, "1"}};
    baza::test::AdminDb admin;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how == CuttingRelay::Cut::BeforeServer ? "before the server"
                                                              : "after the answer");
        admin.recreateDatabase("relay");
        admin.exec("CREATE TABLE relay.t (id int)");
        CuttingRelay relay(baza::test::scratchPort());
        MYSQL* m = connectThrough(relay);
        relay.cutAt(1, c.how);
        EXPECT_NE(mysql_query(m, "INSERT INTO relay.t VALUES (1)"), 0);
        EXPECT_EQ(mysql_errno(m), static_cast<unsigned>(CR_SERVER_LOST)) << mysql_error(m);
        EXPECT_TRUE(relay.hasCut());
        mysql_close(m);
        relay.waitUntilClientsClosed();
        EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM relay.t"), c.rowsAfter);
        admin.dropDatabase("relay");
    }
}

} // namespace
