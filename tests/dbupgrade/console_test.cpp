// The real dbupgrade binary on the command line: --check, --run, and the
// manners of --help, --version, unknown options and a missing display. Every
// run has neither DISPLAY nor QT_QPA_PLATFORM, as on a server console over ssh.
#include "database_dump.h"
#include "installation.h"
#include "program_run.h"
#include "test_files.h"

#include <baza_ui/command_line.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using baza::Value;
using baza::test::AdminDb;
using dbupgrade::test::Baza1;
using dbupgrade::test::Outcome;
using dbupgrade::test::Rows;

using dbupgrade::test::contents;

namespace {

// The report's line of one step, or empty.
std::string lineOf(const Outcome& check, const std::string& db, int position) {
    // The tab after each field makes the match exact: "baza" does not find a line of "baza1", nor
    // step 1 one of step 10.
    for (const std::string& line : dbupgrade::test::lines(check.out))
        if (line.rfind(db + "\t" + std::to_string(position) + "\t", 0) == 0)
            return line;
    return {};
}

// Gives each test a Wine folder of its own with an installed main program and a staged newer one
// beside it. The databases are not loaded here: a test that needs them calls `loadInstallation`
// first, and the teardown drops them.
class CommandLineTest : public ::testing::Test {
  protected:
    // Both files start with "MZ", because --run refuses a staged file that does not. The release
    // in the text tells afterwards which of the two is in place.
    void SetUp() override {
        fs::create_directories(wine / "drive_c" / "Orvena II");
        std::ofstream(mainFile()) << "MZ release 19.10.01";
        std::ofstream(stagedFile()) << "MZ release 19.11.04";
    }
    // Runs after a failed ASSERT too, and before the members are destroyed, so `admin` is still
    // connected.
    void TearDown() override { dbupgrade::test::dropInstallation(admin); }

    fs::path mainFile() const { return wine / "drive_c" / "Orvena II" / "orvenaII.exe"; }
    // A successful --run moves this file over the main one, so its absence afterwards is part of
    // what the tests check.
    fs::path stagedFile() const { return wine / "drive_c" / "Orvena II" / "orvenaII._"; }

    // Runs the real binary to its end and returns exit code, standard output and standard error.
    // Each run made through here is also searched for the server's password.
    Outcome dbupgrade(const std::vector<std::string>& options,
                      dbupgrade::test::Environment environment = {}) {
        std::vector<std::string> arguments = {dbupgrade::test::dbupgradeBinary()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        // `emplace` does not replace a key that is already there, so what a test passes itself
        // wins over these settings. A nullopt takes the variable out of the program's environment.
        environment.emplace("DISPLAY", std::nullopt);
        environment.emplace("WAYLAND_DISPLAY", std::nullopt);
        environment.emplace("QT_QPA_PLATFORM", std::nullopt);
        environment.emplace("WINEPREFIX", wine.string());
        Outcome outcome = dbupgrade::test::runProgram(arguments, environment);
        const std::string password = dbupgrade::test::scratchOption("password");
        // An empty password would be "found" at position 0 of any output; this names the real
        // cause in that case.
        EXPECT_FALSE(password.empty());
        EXPECT_EQ(outcome.out.find(password), std::string::npos) << "the password was shown";
        EXPECT_EQ(outcome.err.find(password), std::string::npos) << "the password was shown";
        return outcome;
    }
    AdminDb admin;
    // Must stay before `wine`, which is built from it: members are initialised in the order of
    // their declaration.
    dbupgrade::test::TempFolder temp{"dbupgrade-console"};
    fs::path wine = temp / "wine";
};

// Holds the whole expected line, tabs included, so an extra or missing statement in the last field
// shows up as a difference.
struct LineCase {
    std::string db;
    int position;
    std::string line; // empty: there is no such line
};

void expectLines(const Outcome& check, const std::vector<LineCase>& cases) {
    for (const LineCase& c : cases)
        EXPECT_EQ(lineOf(check, c.db, c.position), c.line) << c.db << " " << c.position;
}

// The default installation has a `baza1` on which an earlier upgrade was cut off, so one report
// shows pending, partial and always steps together. The state before and after is compared to
// prove that the check only reads.
TEST_F(CommandLineTest, CheckBeforeAnUpgradeNamesWhatIsToDoAndChangesNothing) {
    dbupgrade::test::loadInstallation(admin);
    const auto before = dbupgrade::test::dumpInstallation(admin);
    // The rows of this table are kept beside the dump because step 1, which runs always, works on
    // it. The test later makes sure that there were rows, as two empty results would prove
    // nothing.
    const auto norma = admin.rows("SELECT * FROM baza.Norma ORDER BY 1");

    const Outcome check = dbupgrade({"--check"});
    // For --check, 0 means nothing to do, 1 that an upgrade is due and 2 that the check itself
    // failed. Code 1 with an empty standard error is therefore a good result.
    EXPECT_EQ(check.exitCode, 1) << check.err;
    EXPECT_EQ(check.err, "");
    // The fields are database, step, state, the step's first probe and the statements still to
    // run. A partial step lists just what is missing: `baza1` step 10 names `alterol` alone,
    // because `alterupravitel` has already been made there.
    expectLines(check,
                {
                    {"baza", 1, "baza\t1\talways\t-\ttruncnorma"},
                    {"baza", 2, "baza\t2\talways\t-\tver"},
                    {"baza", 4, "baza\t4\tpending\tizjava_p\talterprofakturi"},
                    {"baza", 6, "baza\t6\tpending\tci1014\tci"},
                    {"baza", 10, "baza\t10\tpending\tol_u\talterupravitel alterol"},
                    {"baza", 19, "baza\t19\talways\t-\tqStranski qFirmi AlterSJoin"},
                    {"baza", 25,
                     "baza\t25\tpending\tqryOperacii\tcmdOperacii cmdOperaciiNalozi cmdNaloziOpis "
                     "InsertOperacii"},
                    {"baza", 26,
                     "baza\t26\talways\t-\tcmdKorisnik MRNFakturi MRNProFakturi MRNSBroj MRNima4 "
                     "MRNima7 cmdNalozi AlterVgradeni AlterUslugi"},
                    {"baza", 27, "baza\t27\tpending\tqryUslugi\tCreateFakUslugi"},
                    {"baza1", 2, ""},
                    {"baza1", 4, "baza1\t4\tpending\tizjava_p1\talterprofakturi"},
                    {"baza1", 10, "baza1\t10\tpartial\tol_u1\talterol"},
                    {"baza1", 13, "baza1\t13\tpending\tqryNOK1\tAlterNOK1"},
                    {"baza1", 25,
                     "baza1\t25\tpartial\tqryOperacii1\tcmdOperaciiNalozi1 cmdNaloziOpis1 "
                     "InsertOperacii1"},
                    {"baza1", 26,
                     "baza1\t26\talways\t-\tcmdKorisnik MRNFakturi1 MRNProFakturi1 MRNSBroj1 "
                     "MRNima41 MRNima71 cmdNalozi1 AlterVgradeni1 AlterUslugi1"},
                });
    // Every step of both passes in the order of the sequence, then the release.
    const auto all = dbupgrade::test::lines(check.out);
    // 27 steps for `baza`, 26 for `baza1` and the line of the release stamp.
    ASSERT_EQ(all.size(), 27u + 26u + 1u);
    std::vector<std::string> order;
    // Cuts each line before its second tab, so "baza\t4\tpending..." becomes "baza\t4". The bound
    // leaves out the last line, the stamp, which is compared on its own.
    for (size_t i = 0; i + 1 < all.size(); ++i)
        order.push_back(all[i].substr(0, all[i].find('\t', all[i].find('\t') + 1)));
    std::vector<std::string> expected;
    for (int p = 1; p <= 27; ++p)
        expected.push_back("baza\t" + std::to_string(p));
    // `baza1` has no step 2, so its numbers go from 1 to 3.
    for (int p = 1; p <= 27; ++p)
        if (p != 2)
            expected.push_back("baza1\t" + std::to_string(p));
    EXPECT_EQ(order, expected);
    EXPECT_EQ(all.back(), "test\tver\t19.10.01");

    EXPECT_EQ(dbupgrade::test::differences(dbupgrade::test::dumpInstallation(admin), before),
              std::vector<std::string>{});
    EXPECT_EQ(admin.rows("SELECT * FROM baza.Norma ORDER BY 1"), norma);
    EXPECT_FALSE(norma.empty());
    EXPECT_EQ(contents(mainFile()), "MZ release 19.10.01") << "no file replacement";
    EXPECT_TRUE(fs::exists(stagedFile()));
}

// Takes one installation through three states: an upgrade that stops inside a step, a second one
// that carries on from there, and the finished result. The report has to follow from what the
// databases contain.
TEST_F(CommandLineTest, CheckAfterACutOffRunAndAfterAFullUpgrade) {
    // Without `baza1` the report has no lines for it, which the empty expectation for its step 1
    // checks.
    dbupgrade::test::loadInstallation(admin, Baza1::None);
    // Cut off inside step 10: `lica` is out of reach when `alterol` comes.
    admin.exec("RENAME TABLE baza.lica TO baza.lica_away");
    // `runUpgrade` returns the error, or nullopt when it succeeded. Here it has to fail, otherwise
    // the database would not be half upgraded.
    ASSERT_NE(dbupgrade::test::runUpgrade(), std::nullopt);
    admin.exec("RENAME TABLE baza.lica_away TO baza.lica");

    const Outcome cut = dbupgrade({"--check"});
    EXPECT_EQ(cut.exitCode, 1);
    // Step 10 had made `alterupravitel` before `alterol` failed, so it is partial with one
    // statement left. Earlier steps are done and step 11 was not reached.
    expectLines(cut, {
                         {"baza", 4, "baza\t4\tdone\tizjava_p\t"},
                         {"baza", 9, "baza\t9\tdone\tzemjaME\t"},
                         {"baza", 10, "baza\t10\tpartial\tol_u\talterol"},
                         {"baza", 11, "baza\t11\tpending\tzabeleska_nalozi\talternalozi"},
                         {"baza1", 1, ""},
                     });
    EXPECT_EQ(dbupgrade::test::lines(cut.out).back(), "test\tver\t19.10.01");

    // The second upgrade starts on the half-done step and must pass over what is already made.
    ASSERT_EQ(dbupgrade::test::runUpgrade(), std::nullopt);
    const Outcome done = dbupgrade({"--check"});
    EXPECT_EQ(done.exitCode, 0) << done.out;
    for (const std::string& line : dbupgrade::test::lines(done.out)) {
        // After a full upgrade a line can have one of three forms: a step that runs always, a done
        // step, or the new stamp. The tab that ends the pattern stands before an empty list, so a
        // done step with statements left would not match.
        const bool always = line.find("\talways\t-\t") != std::string::npos;
        const bool finished =
            std::regex_match(line, std::regex("baza\t[0-9]+\tdone\t[A-Za-z_0-9]+\t"));
        EXPECT_TRUE(always || finished || line == "test\tver\t19.11.04") << line;
    }
    EXPECT_EQ(lineOf(done, "baza", 10), "baza\t10\tdone\tol_u\t");
}

// A reference probe whose table is missing cannot be judged: the upgrade would
// run its statement, so the step is pending, and the report is still given.
TEST_F(CommandLineTest, CheckCountsAProbeOnAMissingTableAsPending) {
    dbupgrade::test::loadInstallation(admin, Baza1::None);
    // The probe `ci1014` reads this table itself, so it now ends in an error instead of an answer.
    admin.exec("DROP TABLE baza.ci");
    const Outcome check = dbupgrade({"--check"});
    // Code 1, not 2: the missing table counts as work to do and not as a failed check.
    EXPECT_EQ(check.exitCode, 1) << check.err;
    EXPECT_EQ(lineOf(check, "baza", 6), "baza\t6\tpending\tci1014\tci");
    EXPECT_EQ(dbupgrade::test::lines(check.out).back(), "test\tver\t19.10.01");
}

// Covers two ways for a connection to fail: a server that answers and refuses the account, and an
// address where no server is expected to listen. Both give code 2 and no report, so a caller
// cannot take them for "an upgrade is due".
TEST_F(CommandLineTest, CheckWithoutServerSaysWhyAndGivesTwo) {
    dbupgrade::test::loadInstallation(admin, Baza1::None);
    struct Case {
        const char* name;
        std::string optionFile;
        std::string message;
    };
    // A copy of the working option file with just the password changed, so that the refusal can
    // have no other cause.
    const std::string wrongPassword = baza::test::privatePath("dbupgrade-wrong-password.cnf");
    {
        // The block closes both streams, so the copy is completely written before the program
        // reads it.
        std::ifstream in(*baza::test::scratchSettings().optionFile);
        std::ofstream out(wrongPassword);
        for (std::string line; std::getline(in, line);)
            out << (line.rfind("password=", 0) == 0 ? "password=Not-The-Right-One" : line) << "\n";
    }
    const std::string noServer = (temp / "no-server.cnf").string();
    // The unnamed stream is closed at the end of this statement, which completes the file.
    std::ofstream(noServer) << "[client]\nhost=127.0.0.1\nport=1\nuser=root\npassword=x\n";
    const std::vector<Case> cases = {
        {"wrong password", wrongPassword, "Access denied for user 'root'@'localhost'"},
        {"no server", noServer, "Can't connect to MySQL server on '127.0.0.1'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome check = dbupgrade({"--check"}, {{"BAZA_TOOLS_CONFIG", c.optionFile}});
        EXPECT_EQ(check.exitCode, 2);
        EXPECT_EQ(check.out, "");
        EXPECT_EQ(check.err.rfind(c.message, 0), 0u) << check.err;
        // The fixture looks for the real password; the wrong one from this file must not be shown
        // either.
        EXPECT_EQ(check.err.find("Not-The-Right-One"), std::string::npos);
    }
    std::remove(wrongPassword.c_str());
}

// Settings named by BAZA_TOOLS_CONFIG that cannot be read stop both modes before
// anything connects or changes, naming the file.
TEST_F(CommandLineTest, UnreadableNamedSettingsStopBothModes) {
    dbupgrade::test::loadInstallation(admin, Baza1::None);
    const auto before = dbupgrade::test::dumpInstallation(admin);
    const std::string missing = (temp / "missing.cnf").string();
    const std::string folder = temp.path().string();
    // A folder exists and may even open, so it tests that the settings are really read and not
    // merely that the path is there.
    for (const std::string& file : {missing, folder}) {
        // The same refusal has two codes, because 1 from --check already means that an upgrade is
        // due.
        for (const auto& [mode, exitCode] : {std::pair{"--check", 2}, std::pair{"--run", 1}}) {
            SCOPED_TRACE(file + " " + mode);
            const Outcome o = dbupgrade({mode}, {{"BAZA_TOOLS_CONFIG", file}});
            EXPECT_EQ(o.exitCode, exitCode);
            EXPECT_EQ(o.out, "");
            EXPECT_EQ(o.err.rfind("Cannot read the settings file '" + file + "'", 0), 0u) << o.err;
            EXPECT_TRUE(fs::exists(stagedFile()));
        }
    }
    EXPECT_EQ(dbupgrade::test::differences(dbupgrade::test::dumpInstallation(admin), before),
              std::vector<std::string>{});
}

// Runs the whole upgrade from the command line and checks its report line by line, then the files,
// the stamp and the databases. The last part upgrades a fresh copy of the installation through
// `runUpgrade` and expects the same result from both ways.
TEST_F(CommandLineTest, RunUpgradesWithoutAWindow) {
    dbupgrade::test::loadInstallation(admin);
    const Outcome run = dbupgrade({"--run"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    auto summary = dbupgrade::test::lines(run.out);
    // A line per step as it ends, `baza` then `baza1` (which has no step 2),
    // then the two final lines.
    ASSERT_EQ(summary.size(), 27u + 26u + 2u) << run.out;
    // The groups catch the database, the step number and the statement the step is named by. "in
    // place, " is optional, and the time has two decimals.
    const std::regex stepLine("(baza1?), step ([0-9]+) \\(([A-Za-z0-9_]+)\\): (in place, )?"
                              "[0-9]+\\.[0-9][0-9] s");
    std::vector<std::string> where;
    for (size_t i = 0; i < 27 + 26; ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(summary[i], m, stepLine)) << summary[i];
        where.push_back(m[1].str() + " " + m[2].str());
    }
    EXPECT_EQ(where.front(), "baza 1");
    // Index 26 is the last of the 27 `baza` steps and 27 the first of `baza1`; index 28 is then
    // step 3, as that pass has no step 2.
    EXPECT_EQ(where[26], "baza 27");
    EXPECT_EQ(where[27], "baza1 1");
    EXPECT_EQ(where[28], "baza1 3");
    EXPECT_EQ(where.back(), "baza1 27");
    // A step is named by its first statement: step 19 also runs `qFirmi` and `AlterSJoin` but
    // appears as `qStranski`. Its index is 18, since `baza` has every number from 1.
    EXPECT_EQ(summary[0].rfind("baza, step 1 (truncnorma): ", 0), 0u) << summary[0];
    EXPECT_EQ(summary[18].rfind("baza, step 19 (qStranski): ", 0), 0u) << summary[18];
    // With the step lines gone, index 0 and 1 are the final lines of `baza` and `baza1`.
    summary.erase(summary.begin(), summary.begin() + 27 + 26);
    // The number of statements run is left open, while the number already in place is fixed at 0,
    // because nothing of the upgrade had been made in `baza`.
    EXPECT_TRUE(std::regex_match(
        summary[0], std::regex("baza: upgraded to 19\\.11\\.04 \\([0-9]+ statements run, 0 "
                               "already in place\\)")))
        << summary[0];
    // `baza1` was cut off with `alterupravitel` and `cmdOperacii` made.
    EXPECT_TRUE(std::regex_match(
        summary[1], std::regex("baza1: upgraded to 19\\.11\\.04 \\([0-9]+ statements run, 2 "
                               "already in place\\)")))
        << summary[1];
    EXPECT_EQ(contents(mainFile()), "MZ release 19.11.04");
    EXPECT_FALSE(fs::exists(stagedFile()));
    EXPECT_EQ(admin.rows("SELECT ver FROM test.ver"), (Rows{{"19.11.04"}}));
    // Taken before the installation is loaded again, which would wipe out the result of the
    // command line.
    const auto once = dbupgrade::test::dumpInstallation(admin);

    // The same as the window's upgrade of the same installation.
    dbupgrade::test::loadInstallation(admin);
    ASSERT_EQ(dbupgrade::test::runUpgrade(), std::nullopt);
    EXPECT_EQ(dbupgrade::test::differences(dbupgrade::test::dumpInstallation(admin), once),
              std::vector<std::string>{});
}

// A refused --run changes nothing, the program files included: a staged file
// cut short, or a refusal of the live-site checks, leaves both files as they
// were and the databases untouched.
TEST_F(CommandLineTest, RefusedRunLeavesTheProgramFilesAsTheyWere) {
    // `errStarts` is compared with the start of standard error, so the refusal has to come before
    // anything else that is said.
    struct Case {
        const char* name;
        std::string staged;
        bool applicationOpen;
        std::string errStarts;
    };
    const std::vector<Case> cases = {
        {"an empty staged file", "", false,
         "The staged main program file '" + stagedFile().string() +
             "' is empty: it is not a "
             "whole copy of the new main program, so it does not replace '" +
             mainFile().string() + "'."},
        {"a staged file that is no program", "not a program", false,
         "The staged main program file '" + stagedFile().string() +
             "' does not start as a Windows program (\"MZ\")"},
        {"the application open", "MZ release 19.11.04", true, "The application is still open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loaded afresh for each case, so that a case which did change something could not spoil
        // the next one.
        dbupgrade::test::loadInstallation(admin);
        // Truncating replaces the content from `SetUp` or from the case before; for the first case
        // the file is left with no bytes.
        std::ofstream(stagedFile(), std::ios::trunc) << c.staged;
        const auto before = dbupgrade::test::dumpInstallation(admin);
        // Stands for a workstation with the application open. The session must last until the
        // program has ended and closes with the round, before the next installation is loaded.
        std::unique_ptr<AdminDb> workstation;
        if (c.applicationOpen) {
            workstation = std::make_unique<AdminDb>();
            workstation->exec("USE baza");
        }
        const Outcome run = dbupgrade({"--run"});
        EXPECT_EQ(run.exitCode, 1);
        // No step line on standard output: the refusal came before the first step ended.
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind(c.errStarts, 0), 0u) << run.err;
        EXPECT_NE(run.err.find("Nothing was changed."), std::string::npos) << run.err;
        EXPECT_EQ(contents(mainFile()), "MZ release 19.10.01");
        // Even a staged file that was refused stays as it was delivered and is neither removed nor
        // renamed.
        EXPECT_EQ(contents(stagedFile()), c.staged);
        EXPECT_EQ(dbupgrade::test::differences(dbupgrade::test::dumpInstallation(admin), before),
                  std::vector<std::string>{});
    }
}

// A staged program delivered after the upgrade is put in place by a --run that
// finds the installation at the release, and nothing else runs.
TEST_F(CommandLineTest, UpToDateRunStillPutsAStagedProgramInPlace) {
    dbupgrade::test::loadInstallation(admin);
    // The first run does the upgrade and uses up the staged file, so the second one starts with
    // the databases at the release and no file waiting.
    ASSERT_EQ(dbupgrade({"--run"}).exitCode, 0);
    EXPECT_EQ(contents(mainFile()), "MZ release 19.11.04");
    // The added word tells this delivery from the program already in place, which carries the same
    // release number.
    std::ofstream(stagedFile()) << "MZ release 19.11.04 fixed";
    const Outcome again = dbupgrade({"--run"});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    // The whole output is compared: two lines and no step line, so no step ran the second time.
    EXPECT_EQ(again.out, "baza: already at 19.11.04\nbaza1: already at 19.11.04\n");
    EXPECT_EQ(contents(mainFile()), "MZ release 19.11.04 fixed");
    EXPECT_FALSE(fs::exists(stagedFile()));
}

// Lets the upgrade fail once early in `baza` and once late in `baza1`, and checks that it stops
// right there: the error names the step, and the steps that ended before it are listed.
TEST_F(CommandLineTest, RunStopsAtTheFirstErrorWithItsMessageAndOne) {
    // `baza1Operacii` shows how far the second database came: 0 rows when the failure was in
    // `baza`, 19 when step 25 had filled the table before step 26 failed.
    struct Case {
        const char* setup;
        std::string message; // with the "." rule of the error box
        Value baza1Operacii;
        size_t stepsEnded;         // the console's lines, one per step before the failing one
        std::string lastStepEnded; // the start of the last of them
    };
    // The first message ends in a quote and gets no dot, the second ends in a letter and gets one.
    // In the second case 27 steps of `baza` and 24 of `baza1` ended, the latter being step 1 and
    // steps 3 to 25.
    const std::vector<Case> cases = {
        {"ALTER TABLE baza.fakturi DROP COLUMN izjava",
         "baza, step 5 (alterfakturi): Unknown column 'izjava' in 'fakturi'\n", "0", 4,
         "baza, step 4 (alterprofakturi): "},
        {"DROP TABLE baza1.ima7l",
         "baza1, step 26 (MRNima71): Table 'baza1.ima7l' doesn't exist.\n", "19", 27 + 24,
         "baza1, step 25 ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        dbupgrade::test::loadInstallation(admin);
        admin.exec(c.setup);
        const Outcome run = dbupgrade({"--run"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, c.message);
        const auto ended = dbupgrade::test::lines(run.out);
        ASSERT_EQ(ended.size(), c.stepsEnded) << run.out;
        EXPECT_EQ(ended.back().rfind(c.lastStepEnded, 0), 0u) << ended.back();
        // The old stamp remains even when `baza` was finished and `baza1` nearly so. Although
        // `ver` is listed as step 2, the new release is not written before both passes have
        // succeeded.
        EXPECT_EQ(admin.rows("SELECT ver FROM test.ver"), (Rows{{"19.10.01"}}));
        EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza1.operacii"), c.baza1Operacii);
    }
}

// Options that end the program before any work, so no installation is loaded.
TEST_F(CommandLineTest, HelpVersionAndRefusedOptions) {
    struct Case {
        std::vector<std::string> options;
        int exitCode;
        std::string outStarts, errStarts;
    };
    // An empty start matches any output, so where one is given that stream is not checked.
    const std::vector<Case> cases = {
        {{"--help"}, 0, "Usage: dbupgrade [options]", ""},
        {{"--version"}, 0, "dbupgrade " + baza::toolsVersion().toStdString() + "\n", ""},
        {{"--bogus"}, baza::usageExitCode, "", "dbupgrade: Unknown option 'bogus'."},
        {{"stray"}, baza::usageExitCode, "", "dbupgrade: Unexpected argument 'stray'."},
        {{"--check", "--run"}, baza::usageExitCode, "", "dbupgrade: --check and --run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.front());
        const Outcome outcome = dbupgrade(c.options);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_EQ(outcome.out.rfind(c.outStarts, 0), 0u) << outcome.out;
        EXPECT_EQ(outcome.err.rfind(c.errStarts, 0), 0u) << outcome.err;
        // The refusal of --check together with --run is checked by its message alone, without
        // asking for the usage text.
        if (c.exitCode == baza::usageExitCode && c.options.front() != "--check") {
            EXPECT_NE(outcome.err.find("Usage: dbupgrade"), std::string::npos);
        }
    }
    const Outcome help = dbupgrade({"--help"});
    for (const char* option : {"--check", "--run", "--version"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    EXPECT_EQ(contents(mainFile()), "MZ release 19.10.01") << "nothing ran";
}

// Without options the program opens its window, and the fixture has removed the display. It must
// notice this itself and answer with one line that also names `xvfb-run` as a way to run without a
// screen.
TEST_F(CommandLineTest, WindowWithoutDisplaySaysSoInOneLine) {
    dbupgrade::test::loadInstallation(admin, Baza1::None);
    const Outcome window = dbupgrade({});
    EXPECT_EQ(window.exitCode, 1);
    EXPECT_EQ(window.out, "");
    const auto said = dbupgrade::test::lines(window.err);
    // Stops the test if there is no line, since `said[0]` is read next.
    ASSERT_EQ(said.size(), 1u) << window.err;
    EXPECT_NE(said[0].find("no display"), std::string::npos);
    EXPECT_NE(said[0].find("xvfb-run"), std::string::npos);
    EXPECT_EQ(contents(mainFile()), "MZ release 19.10.01") << "the window never opened";
    EXPECT_EQ(admin.rows("SELECT ver FROM test.ver"), (Rows{{"19.10.01"}}));
}

} // namespace

namespace {

// A file that cannot be opened gives an empty list, which the callers notice as a missing record.
std::vector<std::string> fileLines(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The line's text after its time and process ("2026-12-30 18:02:11.250 +0000 [4711] ").
std::string logText(const std::string& line) {
    // Static, so the pattern is compiled once and not for each line of the log.
    static const std::regex stamp(
        "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3} [+-][0-9]{4} "
        "\\[[0-9]+\\] (.*)");
    std::smatch m;
    // A line without the stamp comes back with a mark in front. It then fails the comparisons of
    // the callers and shows itself in their messages.
    return std::regex_match(line, m, stamp) ? m[1].str() : "<no time stamp> " + line;
}

// Compares starts, because the rest of a line often holds values that change from run to run, such
// as times and row counts.
bool hasLineStarting(const std::vector<std::string>& lines, const std::string& start) {
    for (const std::string& line : lines)
        if (line.rfind(start, 0) == 0)
            return true;
    return false;
}

} // namespace

// The record of a run stays English for support when the operator reads
// Macedonian: a staged file cut short is said in Macedonian and logged in English.
TEST_F(CommandLineTest, LogOfARefusedProgramFileIsEnglishOnAMacedonianSystem) {
    const fs::path log = temp / "mk.log";
    dbupgrade::test::loadInstallation(admin);
    // Empties the staged file, which makes the program refuse before it changes anything.
    std::ofstream(stagedFile(), std::ios::trunc) << "";
    // LANGUAGE would take precedence over LC_ALL, so it is removed for this run.
    const Outcome run = dbupgrade({"--run", "--log", log.string()},
                                  {{"LANGUAGE", std::nullopt}, {"LC_ALL", "mk_MK.UTF-8"}});
    EXPECT_EQ(run.exitCode, 1);
    // The English wording must not reach the operator; the log lines below must have exactly that
    // wording.
    EXPECT_EQ(run.err.find("The staged main program file"), std::string::npos) << run.err;
    bool logged = false;
    for (const std::string& line : fileLines(log)) {
        const std::string text = logText(line);
        // The path is the same in both languages, so it finds the refusal's lines whatever
        // language they were written in.
        if (text.find(stagedFile().string()) == std::string::npos)
            continue;
        logged = true;
        EXPECT_NE(
            text.find("The staged main program file '" + stagedFile().string() + "' is empty"),
            std::string::npos)
            << text;
    }
    // If no line named the file, the loop would have compared nothing and the test would pass
    // without this flag.
    EXPECT_TRUE(logged) << "the refusal is not in the log";
}

// Three runs into one log file, each appended after the last: one that
// upgrades, one refused because another upgrade holds the server's lock, and
// one that fails half-way. Each has its start, its connection with account and
// server, the statements it ran with their time and rows, its refusal or its
// error in full, and its end with the exit code; never the password.
TEST_F(CommandLineTest, LogRecordsARunThatSucceedsOneRefusedAndOneThatFails) {
    const fs::path log = temp / "runs.log";
    // `expected` and `absent` are starts of lines, while `end` is the complete last line of the
    // run.
    struct Case {
        const char* name;
        std::function<void()> setup;
        int exitCode;
        std::vector<std::string> expected; // starts of lines of this run's record
        std::vector<std::string> absent;
        std::string end;
    };
    // Declared before the cases because their setups refer to it. It must outlive the refused run,
    // as the server ties the lock to this connection.
    std::unique_ptr<AdminDb> holder;
    // The order matters: the second setup takes the lock and the third releases it. In the failing
    // run "baza, step 5 (" must be absent, since that line is written when a step ends, while the
    // failed statement and the error are both recorded.
    const std::vector<Case> cases = {
        {"succeeds",
         [&] { dbupgrade::test::loadInstallation(admin); },
         0,
         {"connected MyConnection1 to baza: account root, server ", "statement baza truncnorma: ",
          "baza, step 1 (truncnorma): ", "statement baza AlterSbroj: ", "baza1, step 27 (",
          "stamped test.ver: 19.11.04"},
         {"error: ", "refused: "},
         "end: succeeded, exit code 0"},
        {"refused",
         [&] {
             dbupgrade::test::loadInstallation(admin);
             holder = std::make_unique<AdminDb>();
             // A timeout of 0 means not to wait, and "1" that the lock was obtained. An ASSERT
             // inside a lambda leaves the lambda alone, so the run below would still take place.
             ASSERT_EQ(holder->scalar("SELECT GET_LOCK('baza-tools.dbupgrade', 0)"), Value("1"));
         },
         1,
         {"refused: Another upgrade is running on this server ("},
         {"statement baza truncnorma: ", "error: "},
         "end: refused, exit code 1"},
        {"fails half-way",
         [&] {
             // Closing the connection releases the lock; otherwise this run would be refused as
             // well.
             holder.reset();
             dbupgrade::test::loadInstallation(admin);
             admin.exec("ALTER TABLE baza.fakturi DROP COLUMN izjava");
         },
         1,
         {"statement baza HR: ", "statement baza alterfakturi: ",
          "error: baza, step 5 (alterfakturi): Unknown column 'izjava' in 'fakturi'"},
         {"baza, step 5 (", "refused: ", "stamped "},
         "end: failed, exit code 1"},
    };
    // The number of log lines that belong to earlier runs. Each round looks only at what came
    // after them, so a line from the first run cannot satisfy a later case.
    size_t before = 0;
    const std::string password = dbupgrade::test::scratchOption("password");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setup();
        const Outcome run = dbupgrade({"--run", "--log", log.string()});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        const std::vector<std::string> all = fileLines(log);
        // Stops the test here, because `front()` and `back()` below need at least one line.
        ASSERT_GT(all.size(), before) << "nothing was appended";
        std::vector<std::string> texts;
        for (size_t i = before; i < all.size(); ++i)
            texts.push_back(logText(all[i]));
        before = all.size();
        EXPECT_EQ(texts.front().rfind("start: dbupgrade ", 0), 0u) << texts.front();
        EXPECT_NE(texts.front().find(" --run --log "), std::string::npos) << texts.front();
        // Compared in full and as the last line, so nothing may be written after the end of the
        // run.
        EXPECT_EQ(texts.back(), c.end);
        for (const std::string& start : c.expected)
            EXPECT_TRUE(hasLineStarting(texts, start)) << "no line starting " << start;
        for (const std::string& start : c.absent)
            EXPECT_FALSE(hasLineStarting(texts, start)) << "a line starting " << start;
        // The fixture searches the two output streams; the log is a third place the password could
        // get to.
        for (const std::string& text : texts)
            EXPECT_EQ(text.find(password), std::string::npos) << "the password reached the log";
    }
    // The statement lines carry the time and the rows; the failed one the message.
    const auto lines = fileLines(log);
    // The "1" is optional, so the statement may be the twin or the shared entry, and "rows?"
    // allows for a single row. The whole file is searched, but only the first run got as far as
    // `baza1`.
    const std::regex statement("statement baza1 MRNSBroj1?: [0-9]+\\.[0-9]{3} s, [0-9]+ rows?");
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return std::regex_match(logText(line), statement);
    }));
    EXPECT_TRUE(hasLineStarting(
        [&] {
            std::vector<std::string> texts;
            for (const auto& line : lines)
                texts.push_back(logText(line));
            return texts;
        }(),
        "statement baza alterfakturi: "));
    // A failed statement keeps its time but has the server's message in place of the row count.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return std::regex_match(logText(line),
                                std::regex("statement baza alterfakturi: [0-9.]+ s, failed: "
                                           "Unknown column 'izjava' in 'fakturi'"));
    }));
}

// A log that cannot be written is said once, and the upgrade goes on.
TEST_F(CommandLineTest, LogThatCannotBeWrittenIsSaidOnceAndTheRunGoesOn) {
    dbupgrade::test::loadInstallation(admin);
    // The parent folder does not exist, so the log cannot be opened. The last check shows that the
    // program does not create it either.
    const fs::path log = temp / "no such folder" / "runs.log";
    const Outcome run = dbupgrade({"--run", "--log", log.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string said = "The run's log " + log.string() + " cannot be written";
    // The notice must be the very first output. The second search starts one character later and
    // so would find a repetition.
    EXPECT_EQ(run.err.find(said), 0u) << run.err;
    EXPECT_EQ(run.err.find(said, 1), std::string::npos) << "said more than once";
    EXPECT_EQ(admin.rows("SELECT ver FROM test.ver"), (Rows{{"19.11.04"}}));
    EXPECT_FALSE(fs::exists(log));
}

// --check keeps its record too: its start, the connection, the probes it
// reads with their time and rows, and its end with the exit code; none of the
// upgrade's own statements. Standard output holds the report alone.
TEST_F(CommandLineTest, LogRecordsACheckAndStandardOutputHoldsTheReportAlone) {
    const fs::path log = temp / "checks.log";
    const std::string noServer = (temp / "no-server.cnf").string();
    std::ofstream(noServer) << "[client]\nhost=127.0.0.1\nport=1\nuser=root\npassword=x\n";
    struct Case {
        const char* name;
        std::function<void()> setup;
        // Added to the fixture's environment; the last case uses it to point the program at an
        // address without a server.
        dbupgrade::test::Environment environment;
        int exitCode;
        size_t reportLines;
        std::vector<std::string> expected; // starts of lines of this run's record
        std::string end;
    };
    // Probes of both databases are expected, so the record shows that the check reached `baza1`
    // too.
    const std::vector<std::string> probes = {
        "connected MyConnection1 to baza: account root, server ", "statement baza izjava_p: ",
        "statement baza ol_u: ", "statement baza1 izjava_p1: ", "statement baza1 ol_u1: "};
    // The cases build on each other: the second upgrades the installation that the first one
    // loaded, and the third needs no setup because it never connects.
    const std::vector<Case> cases = {
        {"an upgrade is due",
         [&] { dbupgrade::test::loadInstallation(admin); },
         {},
         1,
         27 + 26 + 1,
         probes,
         "end: an upgrade is due, exit code 1"},
        {"nothing to do",
         [&] { ASSERT_EQ(dbupgrade::test::runUpgrade(), std::nullopt); },
         {},
         0,
         27 + 26 + 1,
         probes,
         "end: nothing to do, exit code 0"},
        {"no server",
         [] {},
         {{"BAZA_TOOLS_CONFIG", noServer}},
         2,
         0,
         {"error: Can't connect to MySQL server on '127.0.0.1'"},
         "end: failed, exit code 2"},
    };
    // Any of the upgrade's own statements, or the stamp of the release.
    const std::regex upgradeStatement(
        "statement baza1? (truncnorma|ver|alterprofakturi|alterol|AlterSbroj|MRNSBroj1?):.*|"
        "stamped .*|baza1?, step .*");
    // Standard output may hold two kinds of line: a step with one of the four states, or the
    // stamp.
    const std::regex reportLine("(baza1?\t[0-9]+\t(always|pending|partial|done)\t[^\t]*\t.*|"
                                "test\tver\t[0-9.]+)");
    size_t before = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setup();
        const Outcome check = dbupgrade({"--check", "--log", log.string()}, c.environment);
        EXPECT_EQ(check.exitCode, c.exitCode) << check.err;
        const auto out = dbupgrade::test::lines(check.out);
        EXPECT_EQ(out.size(), c.reportLines) << check.out;
        for (const std::string& line : out)
            EXPECT_TRUE(std::regex_match(line, reportLine)) << "not of the report: " << line;
        // When there is no report, the reason goes to standard error; in the other cases standard
        // error stays empty, even with exit code 1.
        if (c.exitCode == 2) {
            EXPECT_EQ(check.err.rfind("Can't connect to MySQL server on '127.0.0.1'", 0), 0u)
                << check.err;
        } else {
            EXPECT_EQ(check.err, "");
        }

        const std::vector<std::string> all = fileLines(log);
        ASSERT_GT(all.size(), before) << "nothing was appended";
        std::vector<std::string> texts;
        for (size_t i = before; i < all.size(); ++i)
            texts.push_back(logText(all[i]));
        before = all.size();
        // The first line repeats the command line, so the whole text can be compared, the log's
        // own path included.
        EXPECT_EQ(texts.front(), "start: dbupgrade " + baza::toolsVersion().toStdString() +
                                     " --check --log " + log.string());
        EXPECT_EQ(texts.back(), c.end);
        for (const std::string& start : c.expected)
            EXPECT_TRUE(hasLineStarting(texts, start)) << "no line starting " << start;
        for (const std::string& text : texts) {
            EXPECT_FALSE(std::regex_match(text, upgradeStatement)) << "the check ran " << text;
            // Looks for each log text in the report, so a record that was also printed would be
            // noticed.
            EXPECT_EQ(check.out.find(text), std::string::npos) << "on standard output: " << text;
        }
    }
}
