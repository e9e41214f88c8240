// Files a site may hand tariffload, on the real binary: what is not a regular
// file, what cannot be opened or read, what is far too large, a list in a wide
// encoding, bytes that cannot be shown, empty lines. Each refusal names the
// file and why, comes without waiting for the file (a FIFO, a device), writes
// nothing, costs no more memory than loading the sample (nothing large is
// read), and shows the operator no C++ library type or text. The time each
// refusal took and its memory are printed as figures.
#include "program_runner.h"
#include "tariff_test_util.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <baza_data/db_error.h>
#include <list_file_bytes.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace tariffload::test;

namespace {

const std::vector<std::string> libraryTexts = {"std::", "__ios_failure", "bad_alloc",
                                               "basic_filebuf"};

QString peakMemoryWrapper() {
    return QString(BAZA_BIN_DIR) + "/tariffload_peak_memory";
}

// What a start's peak memory may vary by between runs and machines.
constexpr long kMemoryMarginKiB = 16 * 1024;

struct Measured {
    Outcome outcome;
    qint64 refusedAfterMs = -1; // until the refusal's line on standard error
    long peakKiB = -1;          // the process's high-water mark
};

// One start under the memory wrapper (after `command`, such as setpriv); with
// `box`, the refusal's box is waited for and dismissed.
Measured measure(const QStringList& arguments, const QProcessEnvironment& env, const QString& box,
                 const QStringList& command = {}) {
    QTemporaryDir dir;
    const QString peakFile = dir.filePath("peak");
    Started start(arguments, env, programPath(), {},
                  QStringList{peakMemoryWrapper(), peakFile} + command);
    Measured m;
    if (!box.isEmpty()) {
        // A start that waits for its file would never refuse; a busy machine
        // may take seconds to start one that does not.
        m.refusedAfterMs = start.waitForErrorLine(60000);
        if (!start.dismissBox(box))
            ADD_FAILURE() << "no box titled " << box.toStdString();
    }
    m.outcome = start.finish();
    const std::string peak = readFile(peakFile.toStdString());
    if (!peak.empty())
        m.peakKiB = std::stol(peak);
    return m;
}

// The sample as a UTF-16LE export writes it: each byte followed by a NUL.
std::string utf16le(const std::string& ascii) {
    std::string out;
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

struct Hostile {
    std::string what;
    QString path;                  // given with --data
    std::vector<std::string> says; // in the message, besides the path
    QStringList command;           // runs the program, when it must run otherwise
    std::string skip;              // why the case cannot be made here
};

class HostileFiles : public WithXvfb {};

TEST_F(HostileFiles, EachIsRefusedNamingTheFileAndWritesNothing) {
    baza::test::AdminDb admin;
    admin.loadPreRelease("baza");
    admin.dropDatabase("baza1");
    QTemporaryDir dir;
    namespace fs = std::filesystem;
    const auto at = [&](const char* name) { return dir.filePath(name); };
    const std::string sample = readFile(shippedDataPath());

    ASSERT_EQ(::mkfifo(at("fifo.txt").toLocal8Bit().constData(), 0644), 0);
    fs::create_directory(at("folder.txt").toStdString());
    fs::create_symlink("gone.txt", at("dangling.txt").toStdString());
    fs::create_symlink("loop.txt", at("loop.txt").toStdString());
    fs::create_symlink("/dev/zero", at("zero.txt").toStdString());

    writeFile(at("locked.txt"), sample);
    fs::permissions(at("locked.txt").toStdString(), fs::perms::none);
    Hostile unreadable{
        "a file the account may not read", at("locked.txt"), {": Permission denied"}, {}, {}};
    if (::geteuid() == 0) {
        // Root reads any file; without the capabilities that let it, it is
        // refused like any other account.
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        if (setpriv.isEmpty())
            unreadable.skip = "runs as root, and setpriv to run without root's right to read "
                              "every file is not there";
        else
            unreadable.command = {setpriv, "--bounding-set=-dac_override,-dac_read_search", "--"};
    }

    std::string fiveMiB;
    while (fiveMiB.size() < 5 * 1024 * 1024)
        fiveMiB += sample;
    fiveMiB.resize(5 * 1024 * 1024);
    writeFile(at("five.txt"), fiveMiB);
    // The largest file that is read at all, of well-formed lines throughout.
    std::string longest;
    size_t longestLines = 0;
    for (long code = 1010000000;; code += 37, ++longestLines) {
        const std::string line = std::to_string(code) + "\tKGM\t0\t18\n";
        if (longest.size() + line.size() > 4 * 1024 * 1024)
            break;
        longest += line;
    }
    writeFile(at("longest.txt"), longest);
    writeFile(at("huge.txt"), "");
    fs::resize_file(at("huge.txt").toStdString(), 200ull * 1024 * 1024); // sparse
    writeFile(at("utf16bom.txt"), "\xFF\xFE" + utf16le(sample));
    writeFile(at("utf16.txt"), utf16le(sample));

    const size_t second = sample.find('\n') + 1;
    const std::string secondCode = sample.substr(second, 10);
    std::string withNul = sample;
    withNul[second + 5] = '\0';
    writeFile(at("nul.txt"), withNul);
    std::string emptyInside = sample;
    size_t line5000 = 0;
    for (int i = 0; i < 5000; ++i)
        line5000 = emptyInside.find('\n', line5000) + 1;
    emptyInside.insert(line5000, "\n");
    writeFile(at("empty-inside.txt"), emptyInside);

    const auto row = [](std::string what, QString path, std::vector<std::string> says) {
        return Hostile{std::move(what), std::move(path), std::move(says), {}, {}};
    };
    const std::vector<Hostile> cases = {
        row("a FIFO with no writer", at("fifo.txt"), {" is a named pipe (FIFO), not a file"}),
        row("a directory", at("folder.txt"), {" is a directory, not a file"}),
        row("a device", "/dev/null", {" is a character device, not a file"}),
        row("/dev/zero through a link named as a list", at("zero.txt"),
            {" is a character device, not a file"}),
        row("a dangling link", at("dangling.txt"),
            {": it is a symbolic link to gone.txt, which is not there (No such file or "
             "directory)"}),
        row("a link loop", at("loop.txt"), {": Too many levels of symbolic links"}),
        row("a missing file", at("missing.txt"), {": No such file or directory"}),
        unreadable,
        row("a file that fails while it is read", "/proc/self/mem", {": Input/output error"}),
        row("a 5 MiB file", at("five.txt"),
            {" is 5242880 bytes (5.0 MiB); the 2019 list is about 300 KB"}),
        row("4 MiB of well-formed lines", at("longest.txt"),
            {" holds " + std::to_string(longestLines) +
             " tariff lines, not the 10705 of the 2019 list"}),
        row("a 200 MB sparse file", at("huge.txt"), {" is 209715200 bytes (200.0 MiB)"}),
        row("a UTF-16LE export with its byte-order mark", at("utf16bom.txt"),
            {" is UTF-16LE text (it starts with the UTF-16LE byte-order mark)",
             "save it as plain text (UTF-8 or ANSI)"}),
        row("the same without the mark", at("utf16.txt"),
            {" looks like UTF-16LE text without a byte-order mark",
             "save it as plain text (UTF-8 or ANSI)"}),
        row("a NUL byte in a code", at("nul.txt"),
            {", line 2: code '" + secondCode.substr(0, 5) + "\\x00" + secondCode.substr(6) +
             "' is not ten digits"}),
        row("an empty line in the middle", at("empty-inside.txt"),
            {", line 5001: the line is empty; empty lines are left out only at the end"}),
    };

    Untouched untouched(admin);
    const Measured sampleRun = measure({"--sample"}, environment(display()), {});
    ASSERT_EQ(sampleRun.outcome.exitCode, 0) << sampleRun.outcome;
    ASSERT_GT(sampleRun.peakKiB, 0);
    std::cout << "[ figures  ] loading the sample: peak " << sampleRun.peakKiB << " KiB\n";
    admin.loadPreRelease("baza");

    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.skip.empty()) {
            std::cout << "[ skipped  ] " << c.what << ": " << c.skip << "\n";
            continue;
        }
        const Measured m =
            measure({"--data", c.path}, environment(display()), "Application Error", c.command);
        const Outcome& o = m.outcome;
        ASSERT_TRUE(o.ended);
        EXPECT_EQ(o.exitCode, 1) << o;
        EXPECT_EQ(o.err.rfind("tariffload: Exception DbError in module tariffload at ", 0), 0u)
            << o.err;
        EXPECT_NE(o.err.find(c.path.toStdString()), std::string::npos) << o.err;
        for (const std::string& text : c.says)
            EXPECT_NE(o.err.find(text), std::string::npos) << text << "\n" << o.err;
        for (const std::string& text : libraryTexts) {
            EXPECT_EQ(o.err.find(text), std::string::npos) << o.err;
            EXPECT_EQ(o.out.find(text), std::string::npos) << o.out;
        }
        EXPECT_GE(m.refusedAfterMs, 0) << "no refusal within a minute";
        EXPECT_GT(m.peakKiB, 0);
        // Reading any of the large files whole (200 MiB, or /dev/zero without
        // end) would cost far more than this margin.
        EXPECT_LE(m.peakKiB, sampleRun.peakKiB + kMemoryMarginKiB);
        std::cout << "[ figures  ] " << c.what << ": refused after " << m.refusedAfterMs
                  << " ms, peak " << m.peakKiB << " KiB\n";
        untouched.check();
    }
}

// A process whose command line is `arguments`, waiting until the object ends:
// its /proc/PID/cmdline is a regular file that says its size is 0 and reads
// as the arguments, each ending with a NUL.
class WaitingProcess {
  public:
    explicit WaitingProcess(const std::vector<std::string>& arguments) {
        // The kernel takes arguments up to a quarter of the stack limit.
        rlimit stack{};
        getrlimit(RLIMIT_STACK, &stack);
        const rlimit before = stack;
        stack.rlim_cur = std::min<rlim_t>(stack.rlim_max, 256ul * 1024 * 1024);
        setrlimit(RLIMIT_STACK, &stack);
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            throw std::runtime_error("no pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
        std::vector<char*> argv;
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        setrlimit(RLIMIT_STACK, &before);
        ::close(fds[0]);
        input_ = fds[1];
        if (spawned != 0)
            throw std::runtime_error("cannot start " + arguments[0] + ": " +
                                     std::strerror(spawned));
        // The spawn returns while the new program is still being set up, its
        // command line not yet in place.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (readFile(commandLineFile()).empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~WaitingProcess() {
        ::close(input_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    std::string commandLineFile() const { return "/proc/" + std::to_string(pid_) + "/cmdline"; }

  private:
    pid_t pid_ = 0;
    int input_ = -1;
};

// A file whose size the system does not tell is read to its end, and no
// further than the largest list read at all: past that it is refused all the
// same, as a file that grows while it is read would be.
TEST(ListFileBytes, AFileOfUnknownSizeIsReadUpToTheLimit) {
    const struct {
        const char* what;
        size_t bytes; // of arguments
        bool refused;
    } cases[] = {
        {"100 KB", 100 * 1000, false},
        {"just under the limit", tariffload::maxListFileSize - 4096, false},
        {"one byte over the limit", tariffload::maxListFileSize + 1, true},
        {"5 MiB", 5 * 1024 * 1024, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A shell that waits for its input to end, with filler arguments.
        std::vector<std::string> arguments = {"/bin/sh", "-c", "read line", "sh"};
        std::string expected;
        for (const std::string& a : arguments)
            expected += a + '\0';
        constexpr size_t kLongest = 128 * 1024 - 1; // the kernel's limit for one argument
        while (expected.size() < c.bytes) {
            const size_t n = std::min(kLongest, c.bytes - expected.size());
            arguments.push_back(std::string(n == 0 ? 1 : n, 'a' + arguments.size() % 26));
            expected += arguments.back() + '\0';
        }
        WaitingProcess process(arguments);
        const std::string file = process.commandLineFile();
        ASSERT_EQ(std::filesystem::file_size(file), 0u) << "the system tells the size";
        try {
            const std::string bytes = tariffload::readListBytes(file);
            EXPECT_FALSE(c.refused) << "read " << bytes.size() << " bytes";
            EXPECT_TRUE(bytes == expected) << bytes.size() << " bytes, not " << expected.size();
        } catch (const baza::DbError& e) {
            EXPECT_TRUE(c.refused) << e.what();
            EXPECT_EQ(std::string(e.what()), "Tariff data file " + file +
                                                 " is larger than 4194304 bytes (4.0 MiB); the "
                                                 "2019 list is about 300 KB (10705 lines), and a "
                                                 "file over 4194304 bytes (4.0 MiB) is not read");
        }
    }
}

// Empty lines after the last line, as editors and exports leave them, are
// left out: the list loads.
TEST_F(HostileFiles, EmptyLinesAtTheEndLoad) {
    baza::test::AdminDb admin;
    QTemporaryDir dir;
    const std::string sample = readFile(shippedDataPath());
    const struct {
        const char* what;
        std::string content;
    } cases[] = {{"one empty line", sample + "\n"}, {"three empty lines", sample + "\n\n\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        admin.loadPreRelease("baza");
        admin.dropDatabase("baza1");
        const QString path = dir.filePath("list.txt");
        writeFile(path, c.content);
        const Outcome o = run({"--data", path}, environment(display()));
        ASSERT_TRUE(o.ended);
        EXPECT_EQ(o.exitCode, 0) << o;
        expectMerged(admin, "baza", shippedData());
    }
}

// The file is read and checked before anything connects: with the server out
// of reach the refusal is the file's, not the connection's.
TEST_F(HostileFiles, ARefusedFileIsNamedWithTheServerOutOfReach) {
    QTemporaryDir dir;
    const QString settings = dir.filePath("unreachable.cnf");
    writeFile(settings, "[client]\nhost=127.0.0.1\nport=1\nuser=root\npassword=none\n");
    QFile::setPermissions(settings, QFile::ReadOwner | QFile::WriteOwner);
    writeFile(dir.filePath("utf16.txt"), "\xFF\xFE" + utf16le(readFile(shippedDataPath())));
    const struct {
        const char* what;
        QString path;
        const char* says;
    } cases[] = {
        {"a missing file", dir.filePath("missing.txt"), ": No such file or directory"},
        {"a UTF-16LE export", dir.filePath("utf16.txt"), " is UTF-16LE text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = run({"--data", c.path}, environment(display(), settings.toStdString()),
                              "Application Error");
        ASSERT_TRUE(o.ended);
        EXPECT_EQ(o.exitCode, 1) << o;
        EXPECT_NE(o.err.find(c.path.toStdString() + c.says), std::string::npos) << o.err;
        EXPECT_EQ(o.err.find("Can't connect"), std::string::npos) << o.err;
    }
}

} // namespace
