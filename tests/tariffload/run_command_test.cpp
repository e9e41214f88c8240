// tariffload --run, the real binary without any display: the load ends by
// itself with its closing lines and exit code; a failure half-way is finished
// by the next --run; refusals and an unreachable server have their codes.
#include "program_runner.h"
#include "tariff_test_util.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace tariffload::test;

namespace {

const QStringList runSample = {"--run", "--sample"};

// The lines of --run's standard output: one per step as it ends
// ("baza, merged (dopolna, dopolna1, c): 1.25 s"), told apart from the
// closing lines per database.
struct RunLines {
    std::vector<std::string> steps; // "baza merged", without the components and seconds
    std::string closing;
};

RunLines runLines(const std::string& out) {
    static const std::regex step(
        "(baza1?), ([a-z0-9 ]+) \\(([A-Za-z0-9, ]+)\\): [0-9]+\\.[0-9][0-9] s");
    RunLines lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_match(line, m, step))
            lines.steps.push_back(m[1].str() + " " + m[2].str());
        else
            lines.closing += line + "\n";
    }
    return lines;
}

using Steps = std::vector<std::string>;
const Steps freshLoad(const std::string& database) {
    return {database + " staged", database + " columns added", database + " merged",
            database + " staging dropped"};
}
Steps concat(Steps a, const Steps& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(RunCommand, LoadsBothDatabasesWithoutADisplayAndSaysWhat) {
    baza::test::AdminDb admin;
    admin.loadPreRelease("baza");
    admin.loadPreRelease("baza1");
    const Outcome first = run(runSample, environment(""));
    ASSERT_TRUE(first.ended) << "--run did not end by itself";
    EXPECT_EQ(first.exitCode, 0) << first;
    EXPECT_EQ(runLines(first.out).closing, "baza: 2019 tariff loaded\nbaza1: 2019 tariff loaded\n");
    EXPECT_EQ(runLines(first.out).steps, concat(freshLoad("baza"), freshLoad("baza1")))
        << first.out;
    EXPECT_EQ(first.err, "");
    expectMerged(admin, "baza", shippedData());
    expectMerged(admin, "baza1", shippedData());

    const Outcome again = run(runSample, environment(""));
    EXPECT_EQ(again.exitCode, 0) << again;
    EXPECT_EQ(runLines(again.out).closing,
              "baza: 2019 tariff already loaded\nbaza1: 2019 tariff already loaded\n");
    // The staging table of baza is dropped on every start.
    EXPECT_EQ(runLines(again.out).steps, Steps{"baza staging dropped"}) << again.out;
    expectMerged(admin, "baza", shippedData());
    expectMerged(admin, "baza1", shippedData());

    // Without baza1 there is one line.
    admin.loadPreRelease("baza");
    admin.dropDatabase("baza1");
    const Outcome one = run(runSample, environment(""));
    EXPECT_EQ(one.exitCode, 0) << one;
    EXPECT_EQ(runLines(one.out).closing, "baza: 2019 tariff loaded\n");
    EXPECT_EQ(runLines(one.out).steps, freshLoad("baza"));
}

// The server refuses a write half-way through baza1's merge: --run stops
// with the message and 1, baza stays loaded; the next --run finishes baza1
// with the same result as a load that was never cut.
TEST(RunCommand, AFailureHalfWayIsFinishedByTheNextRun) {
    baza::test::AdminDb admin;
    admin.loadPreRelease("baza");
    admin.loadPreRelease("baza1");
    // Counted in the loading session: its 200th new line is refused.
    admin.exec("CREATE TRIGGER baza1.tl_half_way BEFORE INSERT ON baza1.tarifi FOR EACH ROW "
               "BEGIN SET @tl_inserted = COALESCE(@tl_inserted, 0) + 1; "
               "IF @tl_inserted >= 200 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
               "'The disk is full'; END IF; END");
    const Outcome cut = run(runSample, environment(""));
    ASSERT_TRUE(cut.ended);
    EXPECT_EQ(cut.exitCode, 1) << cut;
    EXPECT_EQ(runLines(cut.out).closing, "baza: 2019 tariff loaded\n");
    // Stopped in baza1's merge: that step never ended.
    EXPECT_EQ(runLines(cut.out).steps,
              concat(freshLoad("baza"), {"baza1 staged", "baza1 columns added"}))
        << cut.out;
    EXPECT_EQ(cut.err, "The disk is full.\n");
    expectMerged(admin, "baza", shippedData());
    EXPECT_TRUE(tableExists(admin, "baza1", "tarifa2019")) << "cut off in the middle of the walk";
    EXPECT_EQ(admin.scalar("SELECT COUNT(*) > 100 FROM baza1.tarifi WHERE y2019 IS NOT NULL"),
              baza::Value("1"))
        << "part of baza1 was merged";

    admin.exec("DROP TRIGGER baza1.tl_half_way");
    const Outcome next = run(runSample, environment(""));
    EXPECT_EQ(next.exitCode, 0) << next;
    EXPECT_EQ(runLines(next.out).closing,
              "baza: 2019 tariff already loaded\nbaza1: 2019 tariff loaded\n");
    // The columns were added by the cut run; the 2018 values were saved and
    // the walk had begun, so neither is done again.
    EXPECT_EQ(runLines(next.out).steps, (Steps{"baza staging dropped", "baza1 staged",
                                               "baza1 merged", "baza1 staging dropped"}))
        << next.out;
    EXPECT_EQ(next.err, "");
    expectMerged(admin, "baza1", shippedData());

    // The same as an uncut load of the same installation.
    const auto resumed = tarifiRows(admin, "baza1");
    admin.loadPreRelease("baza1");
    ASSERT_EQ(run(runSample, environment("")).exitCode, 0);
    EXPECT_EQ(tarifiRows(admin, "baza1"), resumed);
}

// A closed port: no server to reach.
std::string unreachableServerConfig(const QTemporaryDir& dir) {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    EXPECT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), size), 0);
    EXPECT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size), 0);
    const int port = ntohs(address.sin_port);
    close(probe);
    const std::string path = dir.filePath("closed.cnf").toStdString();
    std::ofstream(path) << "[client]\nhost=127.0.0.1\nport=" << port << "\nuser=root\n";
    return path;
}

TEST(RunCommand, RefusalsGiveOneAndAnUnreachableServerTwo) {
    baza::test::AdminDb admin;
    admin.loadPreRelease("baza");
    admin.dropDatabase("baza1");
    Untouched untouched(admin);
    QTemporaryDir dir;
    const std::string unreachable = unreachableServerConfig(dir);
    const std::string badList = dir.filePath("bad list.txt").toStdString();
    std::ofstream(badList) << "0101210000\tKOM\tnot a rate\t18\n";

    baza::test::AdminDb otherLoad;
    otherLoad.exec("SELECT GET_LOCK('baza-tools.tariffload', 0)");
    const struct {
        const char* what;
        QStringList arguments;
        std::string config;
        int exitCode;
        std::string errStarts;
    } cases[] = {
        {"another load running", runSample, {}, 1, "Another tariff load is running on this server"},
        {"a bad list file",
         {"--run", "--data", QString::fromStdString(badList)},
         {},
         1,
         "Tariff data file " + badList + ", line 1: rate 'not a rate'"},
        {"no server", runSample, unreachable, 2, "Can't connect to MySQL server on '127.0.0.1'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = run(c.arguments, environment("", c.config));
        ASSERT_TRUE(o.ended);
        EXPECT_EQ(o.exitCode, c.exitCode) << o;
        EXPECT_EQ(o.out, "");
        EXPECT_NE(o.err.find(c.errStarts), std::string::npos) << o.err;
        // One line; the unreachable server gets a second, of what to do.
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), c.exitCode == 2 ? 2 : 1) << o.err;
    }
    untouched.check();
}

} // namespace

namespace {

// With no settings file anywhere, the error says where the program looked
// rather than only that it could not connect. The standard files are hidden
// in a mount namespace of the run's own (as root; skipped elsewhere).
TEST(RunCommand, NoSettingsFileSaysWhereItLooked) {
    if (geteuid() != 0 || !QFileInfo::exists("/usr/bin/unshare") ||
        QFileInfo::exists("/etc/my.cnf"))
        GTEST_SKIP() << "needs root, unshare and no /etc/my.cnf";
    QTemporaryDir empty, home;
    QProcessEnvironment env = environment("");
    for (const char* name : {"BAZA_TOOLS_CONFIG", "MARIADB_HOME", "MYSQL_HOME"})
        env.remove(name);
    env.insert("HOME", home.path());
    // The system's own server, if any, is hidden too: its socket would let root in.
    const QString script = QStringLiteral("mount --bind '%1' /etc/mysql || exit 99; "
                                          "[ -d /run/mysqld ] && mount --bind '%1' /run/mysqld; "
                                          "exec \"$0\" --run --sample")
                               .arg(empty.path());
    const Outcome o = run({"--mount", "sh", "-c", script, programPath()}, env, {}, {},
                          QStringLiteral("/usr/bin/unshare"));
    ASSERT_TRUE(o.ended);
    if (o.exitCode == 99)
        GTEST_SKIP() << "no mount namespace here: " << o.err;
    EXPECT_EQ(o.exitCode, 2) << o;
    EXPECT_EQ(o.out, "");
    const std::string looked = "; no settings file: looked in /etc/my.cnf, /etc/mysql/my.cnf, " +
                               home.filePath(".my.cnf").toStdString() + ".\n";
    // The client's line with the note, then our line of what to do.
    const size_t note = o.err.find(looked);
    ASSERT_NE(note, std::string::npos) << o.err;
    EXPECT_EQ(o.err.substr(note + looked.size()).rfind("The server cannot be reached: ", 0), 0u)
        << o.err;
    EXPECT_EQ(o.err.rfind("Can't connect to local MySQL server through socket", 0), 0u) << o.err;
}

} // namespace
