// The checks that one start of the upgrade at a live site makes before its
// first statement, as the window's continue button and `--run` start it: the
// account must see every database, no other upgrade may be running on the
// server (a server-wide named lock, held until the stamp), an installation
// already at the release is left alone, no other session may still work on
// `baza`, `baza1` or `test` (the main application open on a workstation), and
// a staged main program file must be able to take the main file's place. Once
// they have passed, the main program file is replaced and the upgrade
// sequence runs, whose lock waits end after a bounded time with the sessions
// that held them.
#pragma once

#include "program_files.h"
#include "upgrade_check.h"
#include "upgrade_connections.h"
#include "upgrade_steps.h"

#include <baza_data/own_text.h>
#include <baza_data/server_sessions.h>
#include <baza_data/site_claim.h>

#include <chrono>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace dbupgrade {

// The server-wide named lock that one upgrade holds from its checks to its stamp.
inline constexpr const char* kUpgradeLockName = "baza-tools.dbupgrade";

// The databases that the application works on and the upgrade changes.
const std::vector<std::string>& upgradedDatabases();

class UpgradePreconditions {
  public:
    // Something the operator should know that does not stop the upgrade.
    using Notice = std::function<void(const std::string& text)>;

    UpgradePreconditions(UpgradeConnections& connections, ProgramFiles files, Notice notice);
    // Gives the named lock back when it is still held.
    ~UpgradePreconditions();
    UpgradePreconditions(const UpgradePreconditions&) = delete;
    UpgradePreconditions& operator=(const UpgradePreconditions&) = delete;

    enum class Prepared {
        Ready,    // the upgrade may run
        UpToDate, // the release is stamped and nothing is pending: nothing is to run
    };
    // The checks before the first statement; runs no statement and changes no
    // file. Raises baza::Refusal (another upgrade running, the application
    // still open), ProgramFileError when a staged main program file
    // cannot take the main file's place, or baza::DbError when the account
    // lacks a right or the server cannot be read.
    Prepared prepare();
    // Puts the staged main program file in place when prepare() found one
    // (also when the installation is up to date); returns whether it did.
    // A failure raises ProgramFileError, and nothing was changed.
    bool replaceMainProgram();
    // The databases of the installation, as prepare() found them.
    const std::vector<std::string>& databases() const { return databases_; }
    // The statements the upgrade will run over both databases, as the check
    // of prepare() counted them.
    int plannedStatements() const { return plannedStatements_; }

    // The main program file replaced, then the sequence and the stamp;
    // prepare() must have said Ready. A failed replacement raises
    // ProgramFileError before any statement; a failed step leaves as StepError; one that ended a
    // wait for a lock also names the table and the sessions on the databases.
    std::vector<PassResult> upgrade(SequenceObserver* observer = nullptr);

    // How long other sessions on the databases may take to go away before the
    // upgrade is refused: a run that just lost the named lock, or a connection
    // just cut, is still closing.
    static constexpr std::chrono::milliseconds kSessionGrace{3000};

  private:
    void requireTemporaryTables();
    void checkProgramFiles();
    void requireNoOtherSessions();
    [[noreturn]] void raiseWithHolders(const class StepError& error);

    UpgradeConnections& connections_;
    ProgramFiles files_;
    Notice notice_;
    StagedProgram staged_ = StagedProgram::Missing;
    baza::SiteClaim claim_;
    std::vector<std::string> databases_;
    int plannedStatements_ = 0;
    bool ready_ = false;
};

// What ended a run, as a handler caught it, in the run's log: a baza::Refusal
// as a refusal, anything else as an error, the message in English.
void recordEnd(const std::exception_ptr& error);

// "baza: already at 19.11.04", one line per database, each ending with "\n".
baza::OwnText alreadyAtText(const std::vector<std::string>& databases);

// The sessions, one indented line each, after a line saying what they are.
baza::OwnText sessionsText(const std::vector<baza::ServerSession>& sessions);

// The sessions of others on the databases of the upgrade, for --check: empty
// when there are none; a line saying so when the account cannot see them.
baza::OwnText openApplicationReport(UpgradeConnections& connections);

} // namespace dbupgrade
