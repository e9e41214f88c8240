// The connection against the scratch server: character set, SQL mode, database
// switch, probes and connect failures.
#include <baza_data/connection.h>
#include <baza_data/db_error.h>
#include <baza_data/io_wait.h>
#include <baza_data/query.h>
#include <baza_data/statement.h>
#include <test_db.h>

#include <gtest/gtest.h>

#include <mysql.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

using namespace baza;
using baza::test::AdminDb;

namespace {

// Runs the connection, query and statement classes against a live scratch server while a second
// session, admin, prepares data and looks at the outcome from outside. Each test starts from two
// freshly made databases, opens its own connections and compares what they see with what admin
// sees. Server-wide settings and accounts outlive a connection, so the fixture puts back those a
// test may leave behind. The helpers below it write option files and turn a connect attempt into a
// string that can be compared.
class ConnectionTest : public ::testing::Test {
  protected:
    // The drops come first because a run that was broken off may have left the databases behind,
    // and the CREATE statements would then fail.
    void SetUp() override {
        admin.dropDatabase("conn_a");
        admin.dropDatabase("conn_b");
        // The server's default (latin1) on purpose for the database.
        admin.exec("CREATE DATABASE conn_a");
        admin.exec("CREATE DATABASE conn_b");
        // Only Drzava is declared cp1251; the key column takes the database's default. A test that
        // stores Cyrillic text therefore depends on the column's character set and not on the
        // database's.
        for (const char* db : {"conn_a", "conn_b"})
            admin.exec(std::string("CREATE TABLE ") + db +
                       ".zemja (zemja char(2) PRIMARY KEY, Drzava varchar(50) CHARACTER SET "
                       "cp1251) ENGINE=MyISAM");
        // One row here and two in conn_b: a plain row count tells which database answered, 1 for
        // conn_a and 2 for conn_b.
        admin.exec("INSERT INTO conn_a.zemja VALUES ('MK','Македонија')");
        admin.exec("INSERT INTO conn_b.zemja VALUES ('RS','Србија'),('ME','Црна Гора')");
    }
    // Runs after a failed assertion too, so a test that stops halfway does not leave init_connect
    // set for later sessions. The reset is harmless for tests that never touched it.
    void TearDown() override {
        admin.exec("SET GLOBAL init_connect=''");
        admin.exec("DROP USER IF EXISTS 'conn_waiter'@'localhost'");
        admin.dropDatabase("conn_a");
        admin.dropDatabase("conn_b");
    }

    AdminDb admin;
};

// The stream is a temporary, so the file is flushed and closed before the path is returned. Each
// call overwrites the same file, which means only the latest body can be connected with.
std::string writeOptionFile(const std::string& body) {
    const std::string path = test::privatePath("connection-test.cnf");
    std::ofstream(path) << body;
    return path;
}

// Gives back the error text, or "connected" when there was none, so one string comparison covers
// both outcomes. Only DbError is turned into text; another exception fails the calling test. The
// default database must exist already, which SetUp sees to.
std::string connectError(const std::string& optionFileBody,
                         const std::string& database = "conn_a") {
    ConnectionSettings s;
    s.optionFile = writeOptionFile(optionFileBody);
    Connection c("MyConnection1", database, SqlMode::Lenient, s);
    try {
        c.connect();
    } catch (const DbError& e) {
        return e.what();
    }
    return "connected";
}

} // namespace

TEST_F(ConnectionTest, CyrillicSurvivesALatin1ServerDefault) {
    // With another server default the rest would pass without proving anything, so the test stops
    // here.
    ASSERT_EQ(admin.scalar("SELECT @@character_set_server"), "latin1");
    Connection c("MyConnection1", "conn_a", SqlMode::Lenient, test::scratchSettings());
    // The text travels by two routes, inside the SQL text here and as a bound parameter below, and
    // both must arrive as the same characters.
    Statement literal(c, "lit", {"INSERT INTO zemja VALUES ('HR', 'Хрватска Ѓ')"});
    literal.execute();
    Statement bound(c, "bound", {"INSERT INTO zemja VALUES (:z, :d)"});
    bound.setParam(0, "ME");
    bound.setParam(1, "Црна Гора ќ џ");
    bound.execute();

    // Stored as cp1251 bytes...
    EXPECT_EQ(admin.scalar("SELECT HEX(Drzava) FROM conn_a.zemja WHERE zemja='HR'"),
              "D5F0E2E0F2F1EAE02081");
    // ...read back alike by our connection and by a UTF-8 client.
    Query q(c, "q", {"select Drzava from zemja where zemja=:z"});
    q.setParam(0, "ME");
    q.open();
    // The column was created as Drzava, so this also shows that field() finds a name whatever its
    // case.
    EXPECT_EQ(q.field("drzava"), "Црна Гора ќ џ");
    EXPECT_EQ(admin.scalar("SELECT Drzava FROM conn_a.zemja WHERE zemja='HR'"), "Хрватска Ѓ");
}

TEST_F(ConnectionTest, TextOutsideCp1251IsRefusedAndNothingWritten) {
    Connection c("MyConnection1", "conn_a", SqlMode::Lenient, test::scratchSettings());
    Statement bound(c, "AlterS", {"INSERT INTO zemja VALUES (:z, :d)"});
    bound.setParam(0, "CN");
    // A parameter is refused as soon as it is set, before there is anything to execute.
    EXPECT_THROW(bound.setParam(1, "中国"), DbError);
    // Text inside the SQL is refused later than a parameter: building the statement must succeed,
    // and execute() throws with the statement's name in the message.
    Statement literal(c, "lit", {"INSERT INTO zemja VALUES ('JP', '日本')"});
    try {
        literal.execute();
        ADD_FAILURE() << "sent";
    } catch (const DbError& e) {
        EXPECT_NE(std::string(e.what()).find("lit"), std::string::npos) << e.what();
    }
    // The one row is the 'MK' row from SetUp; neither 'CN' nor 'JP' got through.
    EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM conn_a.zemja"), "1");
}

TEST_F(ConnectionTest, SessionSqlModeFollowsTheProgram) {
    Connection lenient("c1", "conn_a", SqlMode::Lenient, test::scratchSettings());
    Connection strict("c2", "conn_a", SqlMode::Strict, test::scratchSettings());
    ResultSet r;
    Statement mode1(lenient, "m", {"SELECT @@SESSION.sql_mode"});
    mode1.run(r);
    // Copied out because the later runs fill the same r.
    const std::string lenientMode = *r.rows.at(0).at(0);
    EXPECT_EQ(lenientMode.find("STRICT"), std::string::npos) << lenientMode;
    // Lenient does not mean an empty mode: a flag unrelated to strictness has to survive.
    EXPECT_NE(lenientMode.find("NO_ENGINE_SUBSTITUTION"), std::string::npos) << lenientMode;
    Statement mode2(strict, "m", {"SELECT @@SESSION.sql_mode"});
    mode2.run(r);
    EXPECT_NE(r.rows.at(0).at(0)->find("STRICT_ALL_TABLES"), std::string::npos);

    // A server that does not treat "\\" as an escape would store the release's
    // folder default with doubled backslashes; sessions keep the escapes.
    const Value global = admin.scalar("SELECT @@GLOBAL.sql_mode");
    // Puts the server-wide mode back when the test body is left, also by an exception such as one
    // from at(). It keeps its own copy of the old mode, and admin, a fixture member, outlives it.
    struct RestoreGlobal {
        AdminDb& admin;
        std::string mode;
        ~RestoreGlobal() { admin.exec("SET GLOBAL sql_mode='" + mode + "'"); }
    } restore{admin, *global};
    // A changed global value reaches only sessions opened afterwards, so the connections that are
    // to meet it are made inside the loop below. The lenient and strict ones above keep the mode
    // they have.
    admin.exec("SET GLOBAL sql_mode='" + *global + ",NO_BACKSLASH_ESCAPES'");
    for (SqlMode mode : {SqlMode::Lenient, SqlMode::Strict}) {
        Connection c("c3", "conn_a", mode, test::scratchSettings());
        Statement escaped(c, "m", {"SELECT @@SESSION.sql_mode, 'c:\\\\orvena\\\\'"});
        escaped.run(r);
        EXPECT_EQ(r.rows.at(0).at(0)->find("NO_BACKSLASH_ESCAPES"), std::string::npos);
        EXPECT_EQ(r.rows.at(0).at(1), "c:\\orvena\\");
    }

    // What the lenient mode is for: NOT NULL over NULLs turns them into ''.
    admin.exec("CREATE TABLE conn_a.s (stfirma varchar(20) NULL) ENGINE=MyISAM");
    admin.exec("INSERT INTO conn_a.s VALUES (NULL), ('x')");
    Statement alter(lenient, "AlterSbroj",
                    {"ALTER TABLE s", "  CHANGE COLUMN `stfirma` `stfirma` varchar(50) NOT NULL;"});
    alter.execute();
    // Of the two rows, NULL became '' and 'x' stayed, hence 1. A strict session would have refused
    // the ALTER.
    EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM conn_a.s WHERE stfirma=''"), "1");
}

TEST_F(ConnectionTest, SwitchedConnectionReadsTheNewDatabaseUnlessAProbeNamesOne) {
    Connection c("MyConnection1", "conn_a", SqlMode::Lenient, test::scratchSettings());
    c.connect();
    // Three kinds of reading are compared across the switch: plain text without a database name,
    // the same table with a parameter, and a probe whose condition spells out conn_a.
    Query zemja(c, "zemja", {"SELECT *", "FROM zemja"});
    Query byCode(c, "byCode", {"SELECT *", "FROM zemja", "WHERE zemja=:z"});
    Query probe(c, "probe",
                {"SELECT *", "FROM information_schema.columns",
                 "WHERE table_schema='conn_a' AND table_name='zemja' AND column_name='pref'"});
    zemja.open();
    EXPECT_EQ(zemja.rowCount(), 1);
    // 'RS' exists only in conn_b, so no row is right before the switch and one row after it. The
    // parameter is set once and must survive close() and the switch.
    byCode.setParam(0, "RS");
    byCode.open();
    EXPECT_EQ(byCode.rowCount(), 0);
    EXPECT_TRUE(isMissing(probe));

    // The queries made before the switch are kept and opened again, since programs hold on to
    // their query objects while the database changes under them.
    c.switchDatabase("conn_b");
    EXPECT_TRUE(c.isConnected());
    zemja.close();
    zemja.open();
    EXPECT_EQ(zemja.rowCount(), 2);
    byCode.close();
    byCode.open(); // prepared on conn_a, runs on conn_b now
    EXPECT_EQ(byCode.rowCount(), 1);
    EXPECT_EQ(byCode.field("Drzava"), "Србија");

    // The column is added to conn_a alone. The same probe that reported it missing must find it
    // now, although the connection is on conn_b.
    admin.exec("ALTER TABLE conn_a.zemja ADD COLUMN pref varchar(2)");
    EXPECT_FALSE(isMissing(probe)) << "the probe names conn_a and must still read it";
}

TEST_F(ConnectionTest, ProbesReportMissingWithoutFailing) {
    // A view's columns are listed in information_schema.columns like a table's, so a probe by
    // table name must find the view as well.
    admin.exec("CREATE VIEW conn_a.pogled AS SELECT zemja FROM conn_a.zemja");
    Connection c("MyConnection1", "conn_a", SqlMode::Lenient, test::scratchSettings());
    struct Case {
        std::string where;
        bool missing;
    };
    // Missing means that the probe gave no row. An unknown database, table or column is thus an
    // answer and not an error, and the last column case shows that the case of a column name does
    // not matter.
    const Case cases[] = {
        {"WHERE table_schema='nosuchdb' AND table_name='zemja'", true},
        {"WHERE table_schema='conn_a' AND table_name='nosuch'", true},
        {"WHERE table_schema='conn_a' AND table_name='nosuch' AND column_name='zemja'", true},
        {"WHERE table_schema='conn_a' AND table_name='zemja' AND column_name='pref'", true},
        {"WHERE table_schema='conn_a' AND table_name='zemja' AND column_name='drzava'", false},
        {"WHERE table_schema='conn_a' AND table_name='zemja' AND column_name='DRZAVA'", false},
        {"WHERE table_schema='conn_a' AND table_name='pogled'", false},
    };
    for (const Case& k : cases) {
        Query probe(c, "probe", {"SELECT *", "FROM information_schema.columns", k.where});
        EXPECT_EQ(isMissing(probe), k.missing) << k.where;
    }
    Query schema(c, "Baza1Set",
                 {"SELECT *", "FROM information_schema.schemata", "WHERE schema_name='conn_b'"});
    EXPECT_FALSE(isMissing(schema));
    // The same query object is asked before and after the drop; an answer remembered from the
    // first time would still say that the schema exists.
    admin.dropDatabase("conn_b");
    EXPECT_TRUE(isMissing(schema)) << "a probe is run afresh each time";
}

TEST_F(ConnectionTest, ConnectFailuresCarryTheClientsAndServersText) {
    // A port on which nothing listens.
    const std::string down = connectError("[client]\nhost=127.0.0.1\nport=1\nuser=root\n");
    // Only the start and the closing bracket are compared, because the system's error detail in
    // between differs from platform to platform.
    EXPECT_TRUE(down.starts_with("Can't connect to MySQL server on '127.0.0.1'")) << down;
    EXPECT_TRUE(down.ends_with(")")) << down;

    std::ifstream in(*test::scratchSettings().optionFile);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string noPassword, wrongPassword;
    std::istringstream lines(good);
    // Makes two variants of the working file: one with the password line left out, one with it
    // replaced. All other lines are kept, so the password is the only difference from the file
    // that connects.
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("password=", 0) == 0) {
            wrongPassword += "password=WRONG-PASS-WORD-1234567\n";
            continue;
        }
        noPassword += line + "\n";
        wrongPassword += line + "\n";
    }
    EXPECT_EQ(connectError(wrongPassword),
              "Access denied for user 'root'@'localhost' (using password: YES)");
    EXPECT_EQ(connectError(noPassword),
              "Access denied for user 'root'@'localhost' (using password: NO)");
    // The login is good here, so the error is about the database and no longer about the account.
    EXPECT_EQ(connectError(good, "nosuchdb"), "Unknown database 'nosuchdb'");
    // The control case: the unchanged file connects, so the refusals above come from what was
    // altered in it.
    EXPECT_EQ(connectError(good), "connected");
}

TEST_F(ConnectionTest, DefaultsAreLocalhostAndRootWithoutPassword) {
    // An option file that names only where the server listens (its socket; its
    // port for Windows, where localhost is reached over TCP): user root and no
    // password, which the scratch server refuses.
    std::ifstream in(*test::scratchSettings().optionFile);
    // Only the lines saying where the server listens are carried over. User, password and host are
    // left out, so the names in the expected message have to come from the defaults.
    std::string whereLines;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("socket=", 0) == 0 || line.rfind("port=", 0) == 0)
            whereLines += line + "\n";
    EXPECT_EQ(connectError("[client]\n" + whereLines),
              "Access denied for user 'root'@'localhost' (using password: NO)");
}

TEST_F(ConnectionTest, LostConnectionConnectsAgainOnlyWhenAskedTo) {
    for (bool reconnects : {true, false}) {
        SCOPED_TRACE(reconnects ? "reconnects" : "does not reconnect");
        Connection c("MyConnection1", "conn_a", SqlMode::Strict, test::scratchSettings());
        c.setReconnects(reconnects);
        Query zemja(c, "zemja", {"SELECT *", "FROM zemja"});
        zemja.open();
        // The thread id has to be read while the session is alive. Killing it from admin's session
        // leaves the client unaware until its next call.
        admin.exec("KILL " + std::to_string(mysql_thread_id(c.handle())));
        zemja.close();
        // The first call after the loss fails in both cases: the error is reported, and the
        // statement is not silently sent again.
        EXPECT_THROW(zemja.open(), DbError);
        // The loss is noted only when reconnecting is switched on; otherwise isLost() stays false
        // and the dead handle is kept, as the second open() below shows.
        EXPECT_EQ(c.isLost(), reconnects);
        if (reconnects) {
            EXPECT_NO_THROW(zemja.open()) << "the next call connects again";
            EXPECT_EQ(zemja.rowCount(), 1);
            EXPECT_TRUE(c.isConnected());
        } else {
            try {
                zemja.open();
                ADD_FAILURE() << "a dead handle answered";
            } catch (const DbError& e) {
                EXPECT_EQ(std::string(e.what()), "MySQL server has gone away");
            }
        }
    }
}

TEST_F(ConnectionTest, ReconnectIfLostPingsAndConnectsOnceWhenTheSessionIsGone) {
    Connection c("MyConnection1", "conn_a", SqlMode::Strict, test::scratchSettings());
    c.setReconnects(true);
    c.reconnectIfLost();
    EXPECT_FALSE(c.isConnected()) << "a connection never opened is left to the first statement";
    // Asking for the handle opens the connection, which the check just above found still closed.
    // This id is the one to compare with from here on.
    const unsigned long first = mysql_thread_id(c.handle());
    c.reconnectIfLost();
    EXPECT_EQ(mysql_thread_id(c.handle()), first) << "a live connection stays";
    admin.exec("KILL " + std::to_string(first));
    c.reconnectIfLost();
    EXPECT_TRUE(c.isConnected());
    // A different thread id proves that a new session was opened and that the old one did not
    // somehow survive.
    EXPECT_NE(mysql_thread_id(c.handle()), first);
    // A new session begins with the server's defaults, so the SQL mode and the database must both
    // have been set again.
    Statement mode(c, "m", {"SELECT @@SESSION.sql_mode, DATABASE()"});
    ResultSet r;
    mode.run(r);
    EXPECT_NE(r.rows.at(0).at(0)->find("STRICT_ALL_TABLES"), std::string::npos)
        << "the new session is set up as the first";
    EXPECT_EQ(r.rows.at(0).at(1), "conn_a");
}

TEST_F(ConnectionTest, FailedSwitchKeepsTheDatabaseItWasOn) {
    // The switch fails on two paths: on a session that is already open, and on a connection that
    // has yet to be made. Both must give the same message and leave conn_a as the database.
    for (bool connectedBefore : {true, false}) {
        SCOPED_TRACE(connectedBefore ? "connected" : "not yet connected");
        Connection c("MyConnection1", "conn_a", SqlMode::Lenient, test::scratchSettings());
        if (connectedBefore)
            c.connect();
        try {
            c.switchDatabase("nosuchdb");
            ADD_FAILURE() << "switched";
        } catch (const DbError& e) {
            EXPECT_EQ(std::string(e.what()), "Unknown database 'nosuchdb'");
        }
        // The name must not change before the switch has succeeded. Otherwise a later connect
        // would ask for nosuchdb and the query below would fail.
        EXPECT_EQ(c.database(), "conn_a");
        Query zemja(c, "zemja", {"SELECT *", "FROM zemja"});
        zemja.open();
        EXPECT_EQ(zemja.rowCount(), 1) << "still on conn_a";
    }
}

namespace {

// Waits as the default does and notes what each wait was for.
class CountingWaiter : public IoWaiter {
  public:
    // Installs itself for its own lifetime, and the destructor takes it out again so that no
    // pointer to a dead waiter is left behind.
    CountingWaiter() { setIoWaiter(this); }
    ~CountingWaiter() override { setIoWaiter(nullptr); }
    int wait(std::intptr_t socket, int events, unsigned timeoutMs) override {
        ++waits;
        // Adds 1 when the wait includes reading, whether or not it also waits for something else;
        // a wait for writing alone is not counted.
        reads += (events & Read) != 0;
        return pollWait(socket, events, timeoutMs);
    }
    int waits = 0;
    int reads = 0;
};

} // namespace

// Every talk with the server that has to wait waits through the installed
// waiter: a connect that the server keeps waiting, a text statement that the
// server takes its time over, and a prepared one; the results are those of a
// blocking client.
TEST_F(ConnectionTest, TheServerIsAwaitedThroughTheInstalledWaiter) {
    // A quick server has its greeting there before the client first looks, so
    // the connect is made to wait: the server runs init_connect for an account
    // without SUPER before it answers the session's first statement, which
    // connect() sends.
    admin.exec("DROP USER IF EXISTS 'conn_waiter'@'localhost'");
    admin.exec("CREATE USER 'conn_waiter'@'localhost' IDENTIFIED BY 'Conn-Waiter-71'");
    admin.exec("GRANT ALL ON conn_a.* TO 'conn_waiter'@'localhost'");
    admin.exec("SET GLOBAL init_connect='DO SLEEP(0.3)'");
    // Declared before the connection, so it is destroyed after it and is still installed while the
    // connection closes.
    CountingWaiter waiter;
    Connection c("MyConnection1", "conn_a", SqlMode::Lenient,
                 test::accountSettings("conn_waiter", "Conn-Waiter-71"));
    const auto connecting = std::chrono::steady_clock::now();
    c.connect();
    // The bound is 290 ms and not the full 300, so that a slightly early timer does not fail the
    // test.
    EXPECT_GE(std::chrono::steady_clock::now() - connecting, std::chrono::milliseconds(290))
        << "init_connect did not run";
    EXPECT_GT(waiter.reads, 0) << "the connect waited for the server";

    // The counter runs on over the whole test, so each step compares with its value just before
    // the step.
    const int beforeSleep = waiter.reads;
    ResultSet slept;
    // SLEEP is evaluated for each row, and conn_a.zemja has one, so the reply takes about 0.3 s.
    // The second column shows that the awaited result arrives whole.
    Statement sleep(c, "qSleep", {"SELECT SLEEP(0.3) AS s, Drzava FROM zemja"});
    const auto start = std::chrono::steady_clock::now();
    sleep.run(slept);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(290));
    EXPECT_GT(waiter.reads, beforeSleep) << "the statement's reply was awaited";
    ASSERT_EQ(slept.rows.size(), 1u);
    EXPECT_EQ(slept.rows[0][1], Value("Македонија"));

    const int beforePrepared = waiter.reads;
    ResultSet found;
    // The parameter makes this a prepared statement. The key matches one row, so the server sleeps
    // once, long enough for the client to have to wait.
    Statement byKey(c, "qZemja", {"SELECT Drzava, SLEEP(0.1) FROM zemja WHERE zemja=:z"});
    byKey.setParam(0, std::string("MK"));
    byKey.run(found);
    EXPECT_GT(waiter.reads, beforePrepared) << "the prepared statement's reply was awaited";
    ASSERT_EQ(found.rows.size(), 1u);
    EXPECT_EQ(found.rows[0][0], Value("Македонија"));
}
