// The real tariffload binary: its command line; the list it loads (--data with
// a relative path and with blanks, the official list beside the program); the
// start-up refusals and the run errors, whose box ends the program with exit
// code 1 once dismissed (under Xvfb, skipped without it); a later start that
// completes the load.
#include "program_runner.h"
#include "tariff_test_util.h"

#include <baza_ui/command_line.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace tariffload::test;

namespace {

const QString program = programPath();

// The sample with one rate changed, so that a load shows which file it read.
const char* const changedCode = "2402201000";
std::string changedSample() {
    std::string text = readFile(shippedDataPath());
    const std::string line = std::string(changedCode) + "\tMIL\t60\t18\n";
    const size_t at = text.find(line);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos)
        text.replace(at, line.size(), std::string(changedCode) + "\tMIL\t55\t18\n");
    return text;
}

// tariffload copied into `prefix`/bin, away from the build tree's data.
QString installInto(const QTemporaryDir& prefix) {
    const QString binary = prefix.filePath("bin/tariffload");
    QDir().mkpath(prefix.filePath("bin"));
    EXPECT_TRUE(QFile::copy(program, binary));
    return binary;
}

TEST(CommandLine, OptionsThatOpenNoWindowNeedNoDisplay) {
    const struct {
        QStringList arguments;
        int exitCode;
        std::vector<std::string> inOut;
        std::vector<std::string> inErr;
    } cases[] = {
        {{"--help"}, 0, {"Usage: tariffload [options]", "--data <FILE>", "--sample"}, {}},
        {{"--version"}, 0, {"tariffload " + baza::toolsVersion().toStdString() + "\n"}, {}},
        {{"--frobnicate"},
         baza::usageExitCode,
         {},
         {"Unknown option 'frobnicate'", "Usage: tariffload [options]"}},
        {{"--data"}, baza::usageExitCode, {}, {"Missing value after '--data'"}},
        {{"--data", "list.txt", "--sample"}, baza::usageExitCode, {}, {"exclude each other"}},
        {{"list.txt"}, baza::usageExitCode, {}, {"Unexpected argument 'list.txt'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Outcome o = run(c.arguments, environment(""));
        ASSERT_TRUE(o.ended);
        EXPECT_EQ(o.exitCode, c.exitCode) << o;
        for (const std::string& text : c.inOut)
            EXPECT_NE(o.out.find(text), std::string::npos) << o.out;
        for (const std::string& text : c.inErr)
            EXPECT_NE(o.err.find(text), std::string::npos) << o.err;
        if (c.inErr.empty()) {
            EXPECT_EQ(o.err, "");
        }
    }
}

// Without a display a window start says so in one line and writes nothing.
TEST(CommandLine, WithoutADisplayOneLineAndExitCode1) {
    baza::test::AdminDb admin;
    admin.loadPreRelease("baza");
    Untouched untouched(admin);
    for (const QStringList& arguments : {QStringList{}, QStringList{"--sample"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const Outcome o = run(arguments, environment(""));
        ASSERT_TRUE(o.ended);
        EXPECT_EQ(o.exitCode, 1);
        EXPECT_EQ(o.err.rfind("tariffload: no display", 0), 0u) << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        EXPECT_EQ(o.out, "");
    }
    untouched.check();
}

// --data names the file to load, relative to the working folder or with blanks
// in its path; the official list is found beside the program's own folder.
TEST(ListToLoad, DataFileOrTheOfficialListBesideTheProgram) {
    baza::test::AdminDb admin;
    QTemporaryDir work;
    const QString listDir = work.filePath("lists of 2019");
    writeFile(listDir + "/tariff 2019.txt", changedSample());
    QTemporaryDir prefix;
    const QString installed = installInto(prefix);
    writeFile(prefix.filePath("share/baza-tools/tariff_2019.txt"), changedSample());
    const tariffload::TariffData changed =
        tariffload::TariffData::load((listDir + "/tariff 2019.txt").toStdString());

    const struct {
        const char* what;
        QStringList arguments;
        QString binary;
    } cases[] = {
        {"a relative path", {"--data", "lists of 2019/tariff 2019.txt"}, program},
        {"an absolute path with blanks", {"--data", listDir + "/tariff 2019.txt"}, program},
        {"no option: the official list", {}, installed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        admin.loadPreRelease("baza");
        admin.dropDatabase("baza1");
        const Outcome o = run(c.arguments, environment("offscreen"), {}, work.path(), c.binary);
        ASSERT_TRUE(o.ended);
        EXPECT_EQ(o.exitCode, 0) << o;
        EXPECT_EQ(admin.scalar(std::string("SELECT stapka FROM baza.tarifi WHERE tarifa='") +
                               changedCode + "'"),
                  "55.00");
        expectMerged(admin, "baza", changed);
    }
}

class Program : public WithXvfb {};

TEST_F(Program, LoadsBothDatabasesAndEndsByItself) {
    baza::test::AdminDb admin;
    admin.loadPreRelease("baza");
    admin.loadPreRelease("baza1");
    const Outcome o = run({"--sample"}, environment(display()));
    ASSERT_TRUE(o.ended) << "tariffload did not end by itself";
    EXPECT_EQ(o.exitCode, 0) << o;
    expectMerged(admin, "baza", shippedData());
    expectMerged(admin, "baza1", shippedData());
}

// Refused at start: the Application Error box, the same on standard error,
// exit code 1 once the box is dismissed, and nothing written.
TEST_F(Program, RefusedStartsWriteNothing) {
    baza::test::AdminDb admin;
    admin.loadPreRelease("baza");
    admin.dropDatabase("baza1");
    Untouched untouched(admin);
    QTemporaryDir prefix;
    const QString bare = installInto(prefix);
    QTemporaryDir work;
    const std::string sample = readFile(shippedDataPath());
    const QString cut = work.filePath("cut.txt");
    writeFile(cut, sample.substr(0, sample.find("\n2402201000")) + "\n");
    const QString bad = work.filePath("bad.csv");
    writeFile(bad, "code;unit;rate;vat\n0101 21 00 00;PCS;0;5\n0101 29 00 00;PCS;0');--;5\n");
    // Named settings that cannot be read: nothing may fall back to other settings.
    const std::string missingSettings = work.filePath("missing.cnf").toStdString();
    const std::string folderSettings = work.path().toStdString();

    const struct {
        const char* what;
        QStringList arguments;
        QString binary;
        std::string config;
        std::vector<std::string> inErr;
    } cases[] = {
        {"no official list and no option",
         {},
         bare,
         {},
         {prefix.filePath("share/baza-tools/tariff_2019.txt").toStdString(), "--data FILE",
          "--sample"}},
        {"--sample away from the build tree's data",
         {"--sample"},
         bare,
         {},
         {prefix.filePath("share/baza-tools/tariff_2019.sample.txt").toStdString()}},
        {"a cut-off copy", {"--data", cut}, program, {}, {cut.toStdString(), "not the 10705"}},
        {"a bad line",
         {"--data", bad},
         program,
         {},
         {bad.toStdString() + ", line 3:", "expected 4 fields"}},
        {"a wrong password", {"--sample"}, program, wrongPasswordOptionFile(), {"Access denied"}},
        {"a settings file that is not there",
         {"--sample"},
         program,
         missingSettings,
         {"Cannot read the settings file '" + missingSettings + "'"}},
        {"a folder in the settings file's place",
         {"--sample"},
         program,
         folderSettings,
         {"Cannot read the settings file '" + folderSettings + "'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o =
            run(c.arguments, environment(display(), c.config), "Application Error", {}, c.binary);
        ASSERT_TRUE(o.ended);
        EXPECT_EQ(o.exitCode, 1) << o;
        EXPECT_EQ(o.err.rfind("tariffload: Exception DbError in module tariffload at ", 0), 0u)
            << o.err;
        for (const std::string& text : c.inErr)
            EXPECT_NE(o.err.find(text), std::string::npos) << o.err;
        untouched.check();
    }
}

// A server that refuses to write while set read-only, for an account without
// the privilege to write anyway.
class ReadOnlyServer {
  public:
    explicit ReadOnlyServer(baza::test::AdminDb& admin) : admin_(admin) {
        admin_.exec("DROP USER IF EXISTS 'tl_writer'@'localhost'");
        admin_.exec("CREATE USER 'tl_writer'@'localhost' IDENTIFIED BY 'tl-writer-7'");
        admin_.exec("GRANT ALL ON baza.* TO 'tl_writer'@'localhost'");
        admin_.exec("GRANT ALL ON baza1.* TO 'tl_writer'@'localhost'");
        admin_.exec("GRANT SHOW DATABASES ON *.* TO 'tl_writer'@'localhost'");
        config = optionFileFor("tariffload-writer.cnf", "tl_writer", "tl-writer-7");
        admin_.exec("SET GLOBAL read_only=1");
    }
    ~ReadOnlyServer() {
        end();
        admin_.exec("DROP USER IF EXISTS 'tl_writer'@'localhost'");
    }
    void end() { admin_.exec("SET GLOBAL read_only=0"); }
    std::string config;

  private:
    baza::test::AdminDb& admin_;
};

// A run that stops on a server error shows the box titled with the program's
// name, writes the error to standard error, ends with exit code 1 once the box
// is dismissed; the next start completes the load.
TEST_F(Program, ARunErrorEndsTheProgramAndTheNextStartCompletes) {
    baza::test::AdminDb admin;
    admin.dropDatabase("baza1");
    {
        SCOPED_TRACE("baza without tarifi");
        admin.loadPreRelease("baza");
        admin.recreateDatabase("tl_hold");
        admin.exec("RENAME TABLE baza.tarifi TO tl_hold.tarifi");
        const Outcome o = run({"--sample"}, environment(display()), programTitle());
        ASSERT_TRUE(o.ended);
        EXPECT_EQ(o.exitCode, 1) << o;
        EXPECT_EQ(o.err, "tariffload: Table 'baza.tarifi' doesn't exist.\n");
        admin.exec("RENAME TABLE tl_hold.tarifi TO baza.tarifi");
        admin.dropDatabase("tl_hold");
        const Outcome next = run({"--sample"}, environment(display()));
        EXPECT_EQ(next.exitCode, 0) << next;
        expectMerged(admin, "baza", shippedData());
    }
    {
        SCOPED_TRACE("a read-only server");
        admin.loadPreRelease("baza");
        ReadOnlyServer readOnly(admin);
        const Outcome o =
            run({"--sample"}, environment(display(), readOnly.config), programTitle());
        ASSERT_TRUE(o.ended);
        EXPECT_EQ(o.exitCode, 1) << o;
        EXPECT_NE(o.err.find("read-only"), std::string::npos) << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        readOnly.end();
        const Outcome next = run({"--sample"}, environment(display(), readOnly.config));
        EXPECT_EQ(next.exitCode, 0) << next;
        expectMerged(admin, "baza", shippedData());
    }
}

} // namespace
