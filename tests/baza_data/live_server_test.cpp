// What the programs rely on at a live site: error numbers, autocommit whatever
// the server's init_connect says, bounded lock waits, the SQL mode, untrusted
// settings files, the server-wide lock and the account checks.
#include <baza_data/account_rights.h>
#include <baza_data/connection.h>
#include <baza_data/db_error.h>
#include <baza_data/server_lock.h>
#include <baza_data/server_sessions.h>
#include <baza_data/statement.h>
#include <test_db.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace baza;
using baza::test::AdminDb;

namespace {

// Checks how the library behaves on a server that others use and configure: its errors, session
// settings, locks, and the view one account has of other sessions and databases. The tests set
// root connections against an ordinary account, live_op, whose rights end at one database, because
// several server rules apply only to accounts without global privileges. An admin session changes
// global settings, kills sessions and reads results from outside. Global settings reach new
// sessions only, so tests change them before they connect.
constexpr const char* kPassword = "LIVE123-SITE456-TEST789-ACCOUNT";

// Returns the first column of the first row. SQL NULL comes back as the text "NULL", and a result
// without rows throws from at(). Callers may pass a connection that is not open yet, since the
// statement opens it.
std::string scalarOf(Connection& c, const std::string& sql) {
    Statement q(c, "q", {sql});
    ResultSet r;
    q.run(r);
    return r.rows.at(0).at(0).value_or("NULL");
}

class LiveServerTest : public ::testing::Test {
  protected:
    // live_op gets rights on live_a alone. It therefore lacks SUPER, so init_connect applies to
    // it, as well as PROCESS and SHOW DATABASES, and live_hidden stays out of its reach.
    void SetUp() override {
        admin.recreateDatabase("live_a");
        admin.recreateDatabase("live_hidden");
        admin.exec("DROP USER IF EXISTS 'live_op'@'localhost'");
        admin.exec("CREATE USER 'live_op'@'localhost' IDENTIFIED BY '" + std::string(kPassword) +
                   "'");
        admin.exec("GRANT ALL ON live_a.* TO 'live_op'@'localhost'");
    }
    void TearDown() override {
        admin.exec("SET GLOBAL init_connect=''");
        admin.exec("SET GLOBAL sql_mode=DEFAULT");
        admin.exec("DROP USER IF EXISTS 'live_op'@'localhost'");
        admin.dropDatabase("live_a");
        admin.dropDatabase("live_hidden");
    }

    ConnectionSettings op() { return test::accountSettings("live_op", kPassword); }

    AdminDb admin;
};

TEST_F(LiveServerTest, ErrorsCarryTheServersNumber) {
    Connection c("MyConnection1", "live_a", SqlMode::Lenient, test::scratchSettings());
    // The second query reads a table that exists, because otherwise the server would complain
    // about the table before it looked at the column.
    const struct {
        const char* sql;
        unsigned code;
    } cases[] = {
        {"SELECT * FROM nosuchtable", server_error::kNoSuchTable},
        {"SELECT nosuchcolumn FROM information_schema.schemata", server_error::kNoSuchColumn},
        {"SELEC 1", 1064},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.sql);
        try {
            Statement(c, "s", {k.sql}).execute();
            ADD_FAILURE() << "no error";
        } catch (const DbError& e) {
            EXPECT_EQ(e.code(), k.code) << e.what();
        }
    }
    // A refused login fails in connect() and not in a statement, and it must carry the server's
    // number all the same.
    ConnectionSettings wrong = test::accountSettings("live_op", "WRONG");
    Connection refused("MyConnection1", "live_a", SqlMode::Lenient, wrong);
    try {
        refused.connect();
        ADD_FAILURE() << "connected with a wrong password";
    } catch (const DbError& e) {
        EXPECT_EQ(e.code(), 1045u) << e.what();
    }
}

TEST_F(LiveServerTest, ChangesStayWhenInitConnectTurnsAutocommitOff) {
    // InnoDB matters here: a MyISAM table keeps its rows whatever autocommit says, and the test
    // could not fail.
    admin.exec("CREATE TABLE live_a.ver (ver varchar(10)) ENGINE=InnoDB");
    // Applied to every account without SUPER, as on hosted servers.
    admin.exec("SET GLOBAL init_connect='SET autocommit=0'");
    for (SqlMode mode : {SqlMode::Lenient, SqlMode::Strict}) {
        // Connects as live_op because the server skips init_connect for accounts with SUPER, such
        // as root.
        Connection c("MyConnection1", "live_a", mode, op());
        c.setReconnects(true);
        Statement insert(c, "ins", {"INSERT INTO ver VALUES (:v)"});
        insert.setParam(0, "19.11.04");
        insert.execute();
        // A connection made again after a lost one keeps to it too.
        admin.exec("KILL CONNECTION " + std::to_string(connectionId(c)));
        // An insert left uncommitted would have been rolled back when its session was killed. The
        // new session has init_connect run on it again, so autocommit has to be put right a second
        // time.
        c.reconnectIfLost();
        EXPECT_EQ(scalarOf(c, "SELECT @@autocommit"), "1");
        // The same statement object runs on the new session with the parameter it was given
        // before.
        insert.execute();
    }
    // Two modes with two inserts each make 4. The count is taken by another session, which sees
    // committed rows only.
    EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM live_a.ver WHERE ver='19.11.04'"), "4");
}

TEST_F(LiveServerTest, LenientModeDropsOnlyFullGroupBy) {
    admin.exec(
        "SET GLOBAL sql_mode='ONLY_FULL_GROUP_BY,STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION'");
    Connection lenient("MyConnection1", "live_a", SqlMode::Lenient, test::scratchSettings());
    // Of the three flags set globally, both the grouping and the strict one are gone and the
    // unrelated one is kept.
    EXPECT_EQ(scalarOf(lenient, "SELECT @@SESSION.sql_mode"), "NO_ENGINE_SUBSTITUTION");
    Connection strict("MyConnection1", "live_a", SqlMode::Strict, test::scratchSettings());
    // Strict keeps the server's other flags and has STRICT_ALL_TABLES where STRICT_TRANS_TABLES
    // was.
    EXPECT_EQ(scalarOf(strict, "SELECT @@SESSION.sql_mode"),
              "ONLY_FULL_GROUP_BY,STRICT_ALL_TABLES,NO_ENGINE_SUBSTITUTION");
}

TEST_F(LiveServerTest, LockWaitsAreBoundedAfterEveryConnect) {
    Connection c("MyConnection1", "live_a", SqlMode::Lenient, test::scratchSettings());
    c.setReconnects(true);
    // Set before the connection is open, so the value has to be remembered and applied at connect,
    // and again after the reconnect below. It goes to both the metadata lock wait and InnoDB's row
    // lock wait.
    c.setLockWaitTimeout(7);
    EXPECT_EQ(scalarOf(c, "SELECT CONCAT(@@lock_wait_timeout, ' ', @@innodb_lock_wait_timeout)"),
              "7 7");
    const std::string before = scalarOf(c, "SELECT CONNECTION_ID()");
    admin.exec("KILL CONNECTION " + before);
    c.reconnectIfLost();
    EXPECT_NE(scalarOf(c, "SELECT CONNECTION_ID()"), before);
    EXPECT_EQ(scalarOf(c, "SELECT CONCAT(@@lock_wait_timeout, ' ', @@innodb_lock_wait_timeout)"),
              "7 7");

    // A table lock held elsewhere ends the wait with the server's 1205.
    admin.exec("CREATE TABLE live_a.t (i int) ENGINE=MyISAM");
    // The lock belongs to this session and not to the temporary statement, so it lasts until
    // holder is destroyed. That happens at the end of the test body, before TearDown drops the
    // database.
    Connection holder("MyConnection1", "live_a", SqlMode::Lenient, test::scratchSettings());
    Statement(holder, "lock", {"LOCK TABLES t READ"}).execute();
    Connection waiter("MyConnection1", "live_a", SqlMode::Lenient, test::scratchSettings());
    // Keeps the wait to about a second; without a bound the ALTER would wait for holder, which
    // lets go only after this test.
    waiter.setLockWaitTimeout(1);
    try {
        Statement(waiter, "alter", {"ALTER TABLE t ADD j int"}).execute();
        ADD_FAILURE() << "the ALTER did not wait";
    } catch (const DbError& e) {
        EXPECT_EQ(e.code(), server_error::kLockWaitTimeout) << e.what();
    }
}

TEST_F(LiveServerTest, ASettingsFileAnyoneMayWriteIsRefused) {
    namespace fs = std::filesystem;
    const std::string path = test::privatePath("writable-by-all.cnf");
    // A copy of settings that work, so the permissions are the only possible reason for a refusal.
    fs::copy_file(*test::scratchSettings().optionFile, path, fs::copy_options::overwrite_existing);
    ConnectionSettings s;
    s.optionFile = path;
    // Two modes with write permission for others: 0602, where little else is allowed, and 0777.
    for (auto mode : {fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_write,
                      fs::perms::all}) {
        fs::permissions(path, mode);
        try {
            s.checkFiles();
            ADD_FAILURE() << "accepted";
        } catch (const DbError& e) {
            EXPECT_NE(std::string(e.what()).find("'" + path + "'"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("written by anyone"), std::string::npos);
        }
        // connect() must refuse the file by itself, for callers that never call checkFiles().
        Connection c("MyConnection1", "live_a", SqlMode::Lenient, s);
        EXPECT_THROW(c.connect(), DbError);
    }
    // Mode 0644: a file that everyone may read is accepted, so the check is about writing only.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
    EXPECT_NO_THROW(s.checkFiles());
}

TEST_F(LiveServerTest, TheServerLockIsHeldOnceAndFreedWithItsConnection) {
    Connection other("MyConnection1", "live_a", SqlMode::Lenient, test::scratchSettings());
    Connection mine("MyConnection1", "live_a", SqlMode::Lenient, test::scratchSettings());
    // Both objects use the same lock name on different connections, so they compete as two running
    // programs would.
    ServerLock theirs(other, "baza-tools.live-test");
    ServerLock ours(mine, "baza-tools.live-test");
    EXPECT_FALSE(ours.holder().has_value());
    ASSERT_TRUE(theirs.tryAcquire());
    // A lock that is taken gives false and no exception, and ours must not believe that it holds
    // it.
    EXPECT_FALSE(ours.tryAcquire());
    EXPECT_FALSE(ours.held());
    const auto holder = ours.holder();
    ASSERT_TRUE(holder.has_value());
    EXPECT_EQ(holder->id, connectionId(other));
    EXPECT_EQ(holder->user, "root");
    EXPECT_EQ(holder->database, "live_a");

    // Released when its connection goes, as when a run is killed. KILL returns
    // before the killed session has ended and let go of its lock.
    admin.exec("KILL CONNECTION " + std::to_string(connectionId(other)));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // IS_USED_LOCK gives NULL once the lock is free, which ends the loop. The deadline keeps a
    // lock that is never freed from hanging the test; tryAcquire() below then fails instead.
    while (admin.scalar("SELECT IS_USED_LOCK('baza-tools.live-test')") &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(ours.tryAcquire());
    ours.release();
    EXPECT_FALSE(ours.held());
    EXPECT_FALSE(ours.holder().has_value());
}

TEST_F(LiveServerTest, OtherSessionsOnTheDatabasesAreListed) {
    Connection mine("MyConnection1", "live_a", SqlMode::Lenient, test::scratchSettings());
    Connection second("MyConnection2", "live_hidden", SqlMode::Lenient, test::scratchSettings());
    second.connect();
    Connection workstation("MyConnection1", "live_a", SqlMode::Lenient, op());
    workstation.connect();
    const auto ids = [](const std::vector<ServerSession>& sessions) {
        std::vector<unsigned long long> out;
        for (const auto& s : sessions)
            out.push_back(s.id);
        return out;
    };
    EXPECT_TRUE(seesEverySession(mine));
    // A session that has just connected may still show its last command. The text expected below
    // says Sleep, so the server has to see it idle first.
    AdminDb().waitUntilIdle(connectionId(workstation));
    // second is left out because its id is passed as one to ignore. mine is also on live_a and is
    // not passed, yet it must not be listed: the asking session leaves itself out.
    const auto listed =
        sessionsOnDatabases(mine, {"live_a", "live_hidden"}, {connectionId(second)});
    EXPECT_EQ(ids(listed), std::vector<unsigned long long>{connectionId(workstation)});
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].user, "live_op");
    EXPECT_EQ(listed[0].database, "live_a");
    EXPECT_NE(describe(listed[0]).find("user 'live_op' from 'localhost', database live_a, Sleep"),
              std::string::npos)
        << describe(listed[0]);

    // Without the PROCESS privilege only the account's own sessions show.
    EXPECT_FALSE(seesEverySession(workstation));
    // The account sees only its own session, and that one is left out, so the list is empty
    // although mine and second are connected. An empty list means that nobody is there only when
    // seesEverySession() is true.
    EXPECT_TRUE(sessionsOnDatabases(workstation, {"live_a", "live_hidden"}).empty());
}

// A session at work is listed with what it is doing: its command, its state
// and how long it has been at it.
TEST_F(LiveServerTest, ABusySessionIsListedWithWhatItIsDoing) {
    Connection mine("MyConnection1", "live_a", SqlMode::Lenient, test::scratchSettings());
    // Needs a session of its own, since the thread below keeps it blocked. Its id is fetched
    // before the thread starts because the session can answer nothing else meanwhile.
    AdminDb busy;
    busy.exec("USE live_hidden");
    const std::string busyId = *busy.scalar("SELECT CONNECTION_ID()");
    std::thread sleeper([&] {
        // An exception that left the thread function would end the whole test program, so it is
        // caught here.
        try {
            busy.exec("SELECT SLEEP(60)");
        } catch (const std::exception&) {
            // Ended by the KILL QUERY below.
        }
    });
    // Seen by the server at it for at least 2 s.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls until the server itself reports at least 2 s of sleeping. While the session is not
    // there yet, no row comes back and value_or gives "". The deadline bounds the wait.
    while (admin.scalar("SELECT time FROM information_schema.processlist WHERE id=" + busyId +
                        " AND state='User sleep' AND time>=2")
                   .value_or("") == "" &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Taken before the KILL, while the session is still sleeping.
    const auto listed = sessionsOnDatabases(mine, {"live_hidden"});
    // KILL QUERY ends the statement and not the session, so the thread returns early instead of
    // after 60 s.
    admin.exec("KILL QUERY " + busyId);
    // Joined before the first ASSERT: a failing ASSERT returns at once, and destroying a thread
    // that was not joined ends the program.
    sleeper.join();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(std::to_string(listed[0].id), busyId);
    EXPECT_EQ(listed[0].command, "Query");
    EXPECT_EQ(listed[0].state, "User sleep");
    EXPECT_GE(listed[0].seconds, 2);
    EXPECT_LT(listed[0].seconds, 60);
    const std::string line = describe(listed[0]);
    EXPECT_FALSE(listed[0].host.empty());
    const std::string doing = "user 'root' from '" + listed[0].host +
                              "', database live_hidden, Query (User sleep) for " +
                              std::to_string(listed[0].seconds) + " s";
    // Finding the text at position 0 means that the line starts with it; describe() may add more
    // after it.
    EXPECT_EQ(line.rfind(doing, 0), 0u) << line;
}

TEST_F(LiveServerTest, AnAccountThatCannotListEveryDatabaseIsRefused) {
    Connection c("MyConnection1", "live_a", SqlMode::Lenient, op());
    EXPECT_EQ(currentAccount(c), "'live_op'@'localhost'");
    try {
        // The refusal has to name both the account and the privilege it lacks, so that the reader
        // of the message knows what to grant to whom.
        requireSeesEveryDatabase(c);
        ADD_FAILURE() << "accepted";
    } catch (const DbError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("'live_op'@'localhost'"), std::string::npos) << message;
        EXPECT_NE(message.find("SHOW DATABASES"), std::string::npos) << message;
    }
    admin.exec("GRANT SHOW DATABASES ON *.* TO 'live_op'@'localhost'");
    // A global privilege granted now counts only for sessions opened later, so a new connection is
    // made and c is not asked again.
    Connection granted("MyConnection1", "live_a", SqlMode::Lenient, op());
    EXPECT_NO_THROW(requireSeesEveryDatabase(granted));
    Connection root("MyConnection1", "live_a", SqlMode::Lenient, test::scratchSettings());
    EXPECT_NO_THROW(requireSeesEveryDatabase(root));
}

} // namespace
