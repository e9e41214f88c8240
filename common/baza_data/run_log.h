// The record of a run: each start of dbupgrade and tariffload appends to a log
// file what it did, so that a site that calls for support after a failed run
// has more than the box it closed. Lines are English and start with the local
// time. No password and no statement's parameters are ever written.
//
// Where: the file named by --log; otherwise one file a month per program,
// "<program>-YYYY-MM.log" (old months are kept), in %ProgramData%\baza-tools\log
// on Windows, on other systems in /var/log/baza-tools when that may be written,
// else in $XDG_STATE_HOME/baza-tools (~/.local/state/baza-tools).
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace baza {

class Connection;

namespace run_log {

// The folder of the monthly files.
std::string defaultFolder();
#ifdef _WIN32
// <programData>\baza-tools\log; C:\ProgramData when programData is empty.
std::string windowsFolder(const std::string& programData);
#else
// `system` when it is a folder that may be written, or is missing and its
// parent may be written (it is made then); else <stateHome>/baza-tools, where
// an empty or relative `stateHome` stands for <home>/.local/state.
std::string posixFolder(const std::string& system, const std::string& stateHome,
                        const std::string& home);
#endif
// The monthly file of `program` in the default folder, for the current month.
std::string defaultFile(const std::string& program);

// Starts the record: the log file is opened for appending and the start line
// written ("start: dbupgrade 1.0.0 --run"). A file that cannot be written is
// said once through `warn` and the run goes on without a record. From here on
// every named statement and query of the data layer is written with its
// database, its time and its rows, and every connection opened with its
// account and server.
void start(const std::string& program, const std::string& version, const std::string& arguments,
           const std::optional<std::string>& file, std::function<void(const std::string&)> warn);
bool isOpen();
// The file being written; empty when there is none.
std::string file();

// A line of the record, as given.
void write(const std::string& text);
// "refused: <text>" and "error: <text>", the message whole, on as many lines as it has.
void refusal(const std::string& text);
void error(const std::string& text);
// The end line with the outcome and the exit code; the file is closed. An
// empty outcome is said from what was recorded: "refused" after a refusal,
// "failed" after an error or with a code other than 0, else "succeeded".
void end(int exitCode, const std::string& outcome = {});

} // namespace run_log
} // namespace baza
