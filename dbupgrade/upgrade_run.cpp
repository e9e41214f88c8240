/*
 * Runs one upgrade under a named server lock. prepare() takes the lock, judges the steps and makes
 * the remaining checks; upgrade() swaps the program file, runs the sequence and releases the lock.
 * Waiting is done here by polling: takeLock() tries a few times for the lock, and
 * requireNoOtherSessions() asks again until the sessions are gone or the grace is over. lock_,
 * staged_ and ready_ carry the state from one call to the next, so prepare() has to come first.
 */
#include "upgrade_run.h"

#include "catalogue.h"
#include "program_files.h"
#include "release.h"
#include "step_error.h"

#include <baza_data/account_rights.h>
#include <baza_data/db_error.h>
#include <baza_ui/error_report.h>
#include <baza_data/run_log.h>

#include <optional>
#include <thread>
#include <utility>

namespace dbupgrade {
namespace {

using baza::translate;

// This program's connections to the server, so that they do not count as others.
std::vector<unsigned long long> ownConnectionIds(UpgradeConnections& session) {
    std::vector<unsigned long long> ids = {baza::connectionId(session.mainConnection())};
    // Has an id only after its first query has connected it, so it is left out until then.
    if (session.versionConnection().isConnected())
        ids.push_back(baza::connectionId(session.versionConnection()));
    return ids;
}

baza::OwnText cannotSeeSessionsText(baza::Connection& connection) {
    // %1 becomes the account and %2 the lock wait limit of 30 seconds.
    return translate("dbupgrade",
                     "The account %1 lacks the PROCESS privilege and sees only its own "
                     "sessions, so whether the application is still open on a workstation "
                     "could not be checked. The upgrade goes on; a table that another session "
                     "holds for more than %2 s ends it.")
        .arg(baza::currentAccount(connection))
        .arg(kLockWaitSeconds);
}

} // namespace

const std::vector<std::string>& upgradedDatabases() {
    // Initialised once, at the first call; callers may hold on to the reference.
    static const std::vector<std::string> databases = {"baza", "baza1", "test"};
    return databases;
}

UpgradeRun::UpgradeRun(UpgradeConnections& session, ProgramFiles files, Notice notice)
    : session_(session), files_(std::move(files)), notice_(std::move(notice)) {}

UpgradeRun::~UpgradeRun() {
    try {
        // lock_ is created in takeLock(), so it is still null when prepare() was not called or
        // failed before that.
        if (lock_)
            lock_->release();
    } catch (const std::exception&) {
        // The server releases it when the connection closes.
    }
}

UpgradeRun::Prepared UpgradeRun::prepare() {
    // A repeated prepare() withdraws the earlier permission first, so a check that throws cannot
    // leave it standing.
    ready_ = false;
    // Stands before the check, which looks for databases and their tables: one that the account
    // cannot see could pass for one that is not there.
    baza::requireSeesEveryDatabase(session_.mainConnection());
    // Held from here on, so the state judged below is not changed by another upgrade that takes
    // the same lock.
    takeLock();

    const CheckReport report = checkUpgrade(session_.objects());
    databases_.clear();
    // Reset with the database list, since prepare() may be called more than once and the loop
    // below adds up.
    plannedStatements_ = 0;
    for (const StepReport& step : report.steps)
        plannedStatements_ += static_cast<int>(step.statements.size());
    // Steps of one database stand together, so a name is added only where it changes.
    for (const StepReport& step : report.steps)
        if (databases_.empty() || databases_.back() != step.database)
            databases_.push_back(step.database);
    // The steps alone do not decide: an older or absent release stamp also leads to a full run.
    if (report.upToDate() && report.release == baza::Value(std::string(kRelease))) {
        // The lock goes back before the file check, which may throw; ready_ remains false, as
        // there is no sequence to run.
        lock_->release();
        // A staged program left by an earlier start is still put in place.
        checkProgramFiles();
        return Prepared::UpToDate;
    }

    requireTemporaryTables();
    requireNoOtherSessions();
    checkProgramFiles();
    ready_ = true;
    return Prepared::Ready;
}

// The firm-name pass writes through a temporary table in each database.
void UpgradeRun::requireTemporaryTables() {
    std::vector<std::string> databases = {"baza"};
    // The second database counts as present when this catalogue query is not missing.
    if (!baza::isMissing(session_.objects().query("Baza1Set")))
        databases.push_back("baza1");
    baza::requireTemporaryTables(session_.mainConnection(), databases);
}

void UpgradeRun::checkProgramFiles() {
    staged_ = checkStagedProgram(files_);
    // Tells the operator only when there is no staged program, a receiver was given and there is a
    // text to pass on.
    if (staged_ == StagedProgram::Missing && notice_)
        if (const auto notice = missingFolderNotice(files_))
            notice_(*notice);
}

bool UpgradeRun::replaceMainProgram() {
    if (staged_ != StagedProgram::Ready)
        return false;
    // Forgotten before the replacement is tried, so the same finding is not used twice, even after
    // an exception.
    staged_ = StagedProgram::Missing;
    activateStagedProgram(files_);
    return true;
}

void UpgradeRun::takeLock() {
    // Created once and kept, so a later prepare() works with the same lock object.
    if (!lock_)
        lock_ = std::make_unique<baza::ServerLock>(session_.mainConnection(), kUpgradeLockName);
    // A holder that the process list no longer shows may have given the lock
    // back in the meantime (a run that just ended), so that is tried again.
    std::optional<baza::ServerSession> holder;
    // At most three tries with 50 ms before the second and third, so about 100 ms of sleep in the
    // worst case, plus the queries.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (lock_->tryAcquire())
            return;
        // A visible holder is really at work, so the tries end at once; with none visible the lock
        // may just have come free, and the loop goes round again.
        holder = lock_->holder();
        if (holder)
            break;
    }
    // Without a holder after the last try, the refusal below is worded without a session.
    if (holder)
        throw Refusal(translate("dbupgrade", "Another upgrade is running on this server (%1). "
                                             "This one changed nothing; start it again when the "
                                             "other has finished.")
                          .arg(baza::describedSession(*holder)));
    throw Refusal(translate("dbupgrade", "Another upgrade is running on this server. This one "
                                         "changed nothing; start it again when the other has "
                                         "finished."));
}

// Asks the server afresh at each call and rebuilds the list of own ids, since the version
// connection may have been opened in between.
std::vector<baza::ServerSession> UpgradeRun::otherSessions() {
    return baza::sessionsOnDatabases(session_.mainConnection(), upgradedDatabases(),
                                     ownConnectionIds(session_));
}

void UpgradeRun::requireNoOtherSessions() {
    // Only a notice: the upgrade goes on with the sessions the account can see.
    if (!baza::seesEverySession(session_.mainConnection()) && notice_)
        notice_(cannotSeeSessionsText(session_.mainConnection()).shown());
    // The steady clock is used because a change of the system time would otherwise shorten or
    // stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + kSessionGrace;
    std::vector<baza::ServerSession> sessions = otherSessions();
    // The first list is read before the loop, so nothing is waited for when no one else is there.
    // Otherwise it is read again every 100 ms; the last reading can fall a little after the
    // deadline, as the sleep is not cut short.
    while (!sessions.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        sessions = otherSessions();
    }
    if (sessions.empty())
        return;
    throw Refusal(translate("dbupgrade", "The application is still open: the upgrade changes "
                                         "baza, baza1 and test, and other sessions work on "
                                         "them.") +
                  "\n" + sessionsText(sessions) +
                  translate("dbupgrade", "Close the application on those workstations and start "
                                         "the upgrade again. Nothing was changed."));
}

std::vector<PassResult> UpgradeRun::upgrade(SequenceObserver* observer) {
    if (!ready_)
        throw std::logic_error("the upgrade was not prepared");
    // Used up before anything is changed, so a failed run cannot be repeated without new checks.
    ready_ = false;
    // Done ahead of the sequence: if the file cannot be replaced, no step has run yet.
    replaceMainProgram();
    std::vector<PassResult> passes;
    try {
        passes = UpgradeSteps(session_.objects(), std::string(kRelease), observer).run();
    } catch (const StepError& error) {
        // The one error code treated apart, because here the operator can act once the table and
        // the sessions are named.
        if (error.code() == baza::server_error::kLockWaitTimeout)
            raiseWithHolders(error);
        throw;
    }
    // Skipped when a step throws; the destructor then gives the lock back if nothing else has.
    lock_->release();
    return passes;
}

// A wait for a lock ended the upgrade: the table and who else is on the databases.
void UpgradeRun::raiseWithHolders(const StepError& error) {
    const std::string table = tableOf(error.component());
    baza::OwnText addition =
        baza::OwnText(" ") +
        translate("dbupgrade", "The table %1 was held for %2 s by another session.")
            .arg(table.empty() ? std::string("?") : table)
            .arg(kLockWaitSeconds);
    // The sessions are read after the wait has failed, so the holder may be gone by now. A
    // database error here costs only the list, not the report of the lock error.
    try {
        const auto sessions = otherSessions();
        if (!sessions.empty())
            addition += baza::OwnText("\n") + sessionsText(sessions);
        else
            addition += baza::OwnText("\n") +
                        translate("dbupgrade",
                                  "No other session on the databases is visible to this account.") +
                        "\n";
    } catch (const baza::DbError&) {
        addition += "\n";
    }
    addition += translate("dbupgrade", "Close the application on those workstations and start "
                                       "the upgrade again; it finishes what this run began.");
    // Built anew to take the added text, with the place and code of the caught error kept.
    throw StepError(error.database(), error.position(), error.component(),
                    baza::DbError(error.cause(), error.code()), addition);
}

// Tests the known types in turn: refusals go to the log as such, the others as errors. An
// exception of any other type has no English text of its own, so what() is logged.
void recordEnd(const std::exception& error) {
    // The log is English, whatever the operator's language.
    if (const auto* refusal = dynamic_cast<const Refusal*>(&error))
        baza::run_log::refusal(baza::withClosingDot(refusal->english()));
    else if (const auto* dbError = dynamic_cast<const baza::DbError*>(&error))
        baza::run_log::error(baza::withClosingDot(dbError->english()));
    else if (const auto* fileError = dynamic_cast<const ProgramFileError*>(&error))
        baza::run_log::error(baza::withClosingDot(fileError->english()));
    else
        baza::run_log::error(baza::withClosingDot(error.what()));
}

baza::OwnText alreadyAtText(const std::vector<std::string>& databases) {
    baza::OwnText text;
    for (const std::string& database : databases)
        text += translate("dbupgrade", "%1: already at %2").arg(database).arg(std::string(kRelease)) +
                "\n";
    return text;
}

// Each session is indented by two blanks and ends its own line; an empty list leaves just the
// heading, so callers test for that first.
baza::OwnText sessionsText(const std::vector<baza::ServerSession>& sessions) {
    baza::OwnText text = translate("dbupgrade", "Sessions on baza, baza1 or test:") + "\n";
    for (const baza::ServerSession& s : sessions)
        text += baza::OwnText("  ") + baza::describedSession(s) + "\n";
    return text;
}

// A single look without lock or grace period, so a session that is just closing is still listed.
// The result is empty only when the account sees all sessions and finds no others.
baza::OwnText openApplicationReport(UpgradeConnections& session) {
    baza::OwnText text;
    if (!baza::seesEverySession(session.mainConnection()))
        text += cannotSeeSessionsText(session.mainConnection()) + "\n";
    const auto sessions = baza::sessionsOnDatabases(session.mainConnection(), upgradedDatabases(),
                                                    ownConnectionIds(session));
    if (!sessions.empty())
        text += translate("dbupgrade", "The application is still open; an upgrade would not "
                                       "start.") +
                "\n" + sessionsText(sessions);
    return text;
}

} // namespace dbupgrade
