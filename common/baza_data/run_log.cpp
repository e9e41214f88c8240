/*
 * Keeps the record of one run in a single Record held behind record(). start() opens the file and
 * hooks recordStatement() into the data layer; from then on statements, notes, refusals and errors
 * all pass through writeLine(), which stamps and flushes them. The first failure to open or write
 * turns the record off for the rest of the run. end() works out the outcome from the flags set on
 * the way, unhooks the recorder and drops the record. No lock guards the record, so calls must not
 * overlap.
 */
#include <baza_data/run_log.h>

#include <baza_data/own_text.h>
#include <baza_data/statement.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#define baza_getpid _getpid
#else
#include <unistd.h>
#define baza_getpid getpid
#endif

namespace fs = std::filesystem;

namespace baza::run_log {
namespace {

struct Record {
    std::ofstream out;
    std::string path;
    std::function<void(const std::string&)> warn;
    bool failed = false;
    bool refused = false;
    bool errored = false;
};

// Null before start() and after end(), which is why the functions below test it first.
std::unique_ptr<Record>& record() {
    static std::unique_ptr<Record> r;
    return r;
}

std::tm localNow(std::chrono::system_clock::time_point now) {
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    return tm;
}

std::string timestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::tm tm = localNow(now);
    // std::tm stops at whole seconds, so the rest is taken from the same instant: 1700000000123 ms
    // % 1000 gives 123, printed as ".123".
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    char text[128];
    char zone[16];
    std::strftime(zone, sizeof zone, "%z", &tm);
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d %s", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms),
                  zone);
    return text;
}

// Said once; the run goes on without a record.
void fail(Record& r, const std::string& why) {
    if (r.failed)
        return;
    // Set before warn() is called, so that a warning which itself writes to the log after a failed
    // write is dropped instead of failing again.
    r.failed = true;
    if (r.warn)
        r.warn(translate("baza", "The run's log %1 cannot be written (%2); the run goes on "
                                 "without it.")
                   .arg(r.path)
                   .arg(why)
                   .shown());
}

void writeLine(const std::string& text) {
    Record* r = record().get();
    if (!r || r->failed)
        return;
    const std::string stamp = timestamp() + " [" + std::to_string(baza_getpid()) + "] ";
    // A message of several lines keeps the time on each, so that a reader
    // filtering by time sees all of it.
    size_t from = 0;
    // Blank lines inside a text are skipped, and a newline at its end adds none: "a\n\nb" gives
    // the lines "a" and "b", "a\n" gives only "a". An empty text finds no newline at all and still
    // gives one line, the stamp alone.
    do {
        const size_t cut = text.find('\n', from);
        const std::string line =
            text.substr(from, cut == std::string::npos ? std::string::npos : cut - from);
        if (!line.empty() || cut == std::string::npos)
            r->out << stamp << line << '\n';
        from = cut == std::string::npos ? cut : cut + 1;
    } while (from != std::string::npos && from < text.size());
    // Flushed at each call, so that the lines outlive a killed program and a full disk shows in
    // the check below rather than at the end of the run.
    r->out.flush();
    if (!r->out)
        fail(*r, translate("baza", "a write failed").shown());
}

std::string seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", s);
    return text;
}

void recordStatement(const StatementRecord& s) {
    std::string line = "statement " + s.database + " " + s.name + ": " + seconds(s.seconds);
    if (s.error)
        line += ", failed: " + *s.error;
    else
        line += ", " + std::to_string(s.rows) + (s.rows == 1 ? " row" : " rows");
    writeLine(line);
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    // A std::string must not be built from a null pointer; an unset variable and an empty one look
    // the same to the callers.
    return value ? value : "";
}

#ifndef _WIN32
bool writableFolder(const fs::path& folder) {
    std::error_code ec;
    return fs::is_directory(folder, ec) && access(folder.c_str(), W_OK) == 0;
}
#endif

} // namespace

#ifdef _WIN32
std::string windowsFolder(const std::string& programData) {
    const std::string base = programData.empty() ? "C:\\ProgramData" : programData;
    return (fs::path(base) / "baza-tools" / "log").string();
}
#else
std::string posixFolder(const std::string& system, const std::string& stateHome,
                        const std::string& home) {
    std::error_code ec;
    const fs::path folder = system;
    // A missing folder is only judged by its parent here (/var/log for /var/log/baza-tools);
    // start() makes it. One that exists but cannot be written falls through to the user's own
    // folder.
    if (writableFolder(folder) || (!fs::exists(folder, ec) && writableFolder(folder.parent_path())))
        return folder.string();
    // A relative XDG_STATE_HOME is not taken, as the XDG base directories have it.
    const fs::path state = !stateHome.empty() && fs::path(stateHome).is_absolute()
                               ? fs::path(stateHome)
                               : fs::path(home) / ".local" / "state";
    return (state / "baza-tools").string();
}
#endif

std::string defaultFolder() {
#ifdef _WIN32
    return windowsFolder(environment("ProgramData"));
#else
    return posixFolder("/var/log/baza-tools", environment("XDG_STATE_HOME"), environment("HOME"));
#endif
}

std::string defaultFile(const std::string& program) {
    const std::tm tm = localNow(std::chrono::system_clock::now());
    char month[32];
    std::snprintf(month, sizeof month, "%04d-%02d", tm.tm_year + 1900, tm.tm_mon + 1);
    return (fs::path(defaultFolder()) / (program + "-" + month + ".log")).string();
}

void start(const std::string& program, const std::string& version, const std::string& arguments,
           const std::optional<std::string>& file, std::function<void(const std::string&)> warn) {
    auto r = std::make_unique<Record>();
    r->warn = std::move(warn);
    r->path = file ? *file : defaultFile(program);
    std::error_code ec;
    const fs::path parent = fs::path(r->path).parent_path();
    // Only the default folder is made; the folder of a file named by the caller must exist
    // already. When making it fails, ec holds the reason, which is told below in place of the
    // general one.
    if (!parent.empty() && !file)
        fs::create_directories(parent, ec);
    r->out.open(r->path, std::ios::app | std::ios::binary);
    if (!r->out)
        fail(*r,
             ec ? ec.message() : translate("baza", "it cannot be opened for appending").shown());
    // In place before the recorder is hooked in, since recordStatement() writes through it. A
    // failed record is kept too, so that file() still answers, but gets no recorder.
    record() = std::move(r);
    if (!record()->failed)
        setStatementRecorder(&recordStatement);
    writeLine("start: " + program + " " + version + (arguments.empty() ? "" : " " + arguments));
}

bool isOpen() {
    return record() && !record()->failed;
}

std::string file() {
    return record() ? record()->path : std::string();
}

void write(const std::string& text) {
    writeLine(text);
}

void refusal(const std::string& text) {
    if (record())
        record()->refused = true;
    writeLine("refused: " + text);
}

void error(const std::string& text) {
    if (record())
        record()->errored = true;
    writeLine("error: " + text);
}

void end(int exitCode, const std::string& outcome) {
    if (!record())
        return;
    std::string said = outcome;
    // A refusal outranks an error: with both recorded the run ends as "refused". An error alone
    // gives "failed" even with exit code 0.
    if (said.empty())
        said = record()->refused                    ? "refused"
               : record()->errored || exitCode != 0 ? "failed"
                                                    : "succeeded";
    writeLine("end: " + said + ", exit code " + std::to_string(exitCode));
    // Unhooked before the record goes; statements run after this are not recorded, and a second
    // end() does nothing.
    setStatementRecorder({});
    record().reset();
}

} // namespace baza::run_log
