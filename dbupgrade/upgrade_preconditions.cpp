/*
 * Takes one upgrade from its checks to its end. prepare() claims the server, judges the steps and
 * either finds nothing to do or goes on to the remaining checks; upgrade() then replaces the
 * program file, runs the sequence and gives the claim back. Two members link the calls: ready_
 * lets one upgrade() through after a successful prepare(), and staged_ carries the result of the
 * file check to replaceMainProgram(). The free functions word the texts for the operator and the
 * log.
 */
#include "upgrade_preconditions.h"

#include "catalogue.h"
#include "program_files.h"
#include "release.h"
#include "step_error.h"

#include <baza_data/account_rights.h>
#include <baza_data/db_error.h>
#include <baza_data/refusal.h>
#include <baza_data/run_log.h>
#include <baza_ui/error_report.h>

#include <stdexcept>
#include <utility>

namespace dbupgrade {
namespace {

using baza::translate;

// This program's connections to the server, so that they do not count as others.
std::vector<unsigned long long> ownConnectionIds(UpgradeConnections& connections) {
    // The version connection opens with its first query, so its id is added only once it is
    // connected; the list is therefore built anew for each use.
    std::vector<unsigned long long> ids = {baza::connectionId(connections.mainConnection())};
    if (connections.versionConnection().isConnected())
        ids.push_back(baza::connectionId(connections.versionConnection()));
    return ids;
}

baza::OwnText cannotSeeSessionsText(baza::Connection& connection) {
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
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<std::string> databases = {"baza", "baza1", "test"};
    return databases;
}

// Keeps a reference to the connections, which must therefore outlive this object.
UpgradePreconditions::UpgradePreconditions(UpgradeConnections& connections, ProgramFiles files,
                                           Notice notice)
    : connections_(connections), files_(std::move(files)), notice_(std::move(notice)),
      claim_(connections.mainConnection(), kUpgradeLockName, upgradedDatabases()) {}

UpgradePreconditions::~UpgradePreconditions() {
    // An exception leaving a destructor would end the program, so a failed release is dropped
    // here.
    try {
        claim_.release();
    } catch (const std::exception&) {
        // The server releases it when the connection closes.
    }
}

UpgradePreconditions::Prepared UpgradePreconditions::prepare() {
    // Cleared first, so that a prepare() that throws leaves upgrade() locked even when an earlier
    // one had succeeded.
    ready_ = false;
    // Claimed before the steps are judged, so that another upgrade holding to the same lock cannot
    // change what the check has just read.
    claim_.claim(translate("dbupgrade", "Another upgrade is running on this server (%1). This one "
                                        "changed nothing; start it again when the other has "
                                        "finished."));

    const CheckReport report = checkUpgrade(connections_.objects());
    databases_.clear();
    // Steps that always run are counted too, so the number can be above zero though nothing is
    // pending.
    plannedStatements_ = 0;
    for (const StepReport& step : report.steps)
        plannedStatements_ += static_cast<int>(step.statements.size());
    // The reports come grouped by pass, so comparing with the last name is enough: baza, baza,
    // baza1 gives baza, baza1.
    for (const StepReport& step : report.steps)
        if (databases_.empty() || databases_.back() != step.database)
            databases_.push_back(step.database);
    // Both parts are needed: with each change in place but another release in the version table,
    // the sequence still has to run.
    if (report.upToDate() && report.release == baza::Value(std::string(kRelease))) {
        // Nothing will be run, so the claim is given back at once. ready_ stays false and
        // upgrade() would throw, while replaceMainProgram() may still be called.
        claim_.release();
        // A staged program left by an earlier start is still put in place.
        checkProgramFiles();
        return Prepared::UpToDate;
    }

    requireTemporaryTables();
    requireNoOtherSessions();
    checkProgramFiles();
    // Set last, after the checks that can throw.
    ready_ = true;
    return Prepared::Ready;
}

// The firm-name pass writes through a temporary table in each database.
void UpgradePreconditions::requireTemporaryTables() {
    // baza is required in any case, baza1 only where the server has it.
    std::vector<std::string> databases = {"baza"};
    if (serverHasBaza1(connections_.objects()))
        databases.push_back("baza1");
    baza::requireTemporaryTables(connections_.mainConnection(), databases);
}

void UpgradePreconditions::checkProgramFiles() {
    staged_ = checkStagedProgram(files_);
    // An empty std::function throws when called, so the notice is tested first. A missing staged
    // program is no error; at most the operator is told about the folder.
    if (staged_ == StagedProgram::Missing && notice_)
        if (const auto notice = missingFolderNotice(files_))
            notice_(*notice);
}

bool UpgradePreconditions::replaceMainProgram() {
    if (staged_ != StagedProgram::Ready)
        return false;
    // Reset before the file is touched, so a second call returns false and does nothing, also when
    // the first one threw. A new attempt needs a new prepare().
    staged_ = StagedProgram::Missing;
    activateStagedProgram(files_);
    return true;
}

void UpgradePreconditions::requireNoOtherSessions() {
    // Limited sight of the sessions does not stop the upgrade: the operator is told, and the list
    // below then holds only what the account can see.
    if (!claim_.seesEverySession() && notice_)
        notice_(cannotSeeSessionsText(connections_.mainConnection()).shown());
    // Sessions get kSessionGrace, 3000 ms, to go away before they count as a reason to refuse.
    const std::vector<baza::ServerSession> sessions =
        claim_.otherSessionsAfter(kSessionGrace, ownConnectionIds(connections_));
    if (sessions.empty())
        return;
    throw baza::Refusal(translate("dbupgrade", "The application is still open: the upgrade changes "
                                               "baza, baza1 and test, and other sessions work on "
                                               "them.") +
                        "\n" + sessionsText(sessions) +
                        translate("dbupgrade",
                                  "Close the application on those workstations and start "
                                  "the upgrade again. Nothing was changed."));
}

std::vector<PassResult> UpgradePreconditions::upgrade(SequenceObserver* observer) {
    // Calling this without a Ready from prepare() is a programming error, hence logic_error and
    // not a text for the operator.
    if (!ready_)
        throw std::logic_error("the upgrade was not prepared");
    // One prepare() allows one upgrade(); after a failure the checks have to be made again.
    ready_ = false;
    // Comes before the first step, so a failure here leaves the databases as they were.
    replaceMainProgram();
    std::vector<PassResult> passes;
    try {
        passes = UpgradeSteps(connections_.objects(), std::string(kRelease), observer).run();
    } catch (const StepError& error) {
        // Only a lock wait that ran out gets the table and sessions added; other step errors pass
        // unchanged. raiseWithHolders does not return.
        if (error.code() == baza::server_error::kLockWaitTimeout)
            raiseWithHolders(error);
        throw;
    }
    // Reached only after success; when a step throws, the claim is left to a later release, at the
    // latest in the destructor.
    claim_.release();
    return passes;
}

// A wait for a lock ended the upgrade: the table and who else is on the databases.
void UpgradePreconditions::raiseWithHolders(const StepError& error) {
    // An empty name means that no table could be told from the component; the text then shows "?".
    const std::string table = tableOf(error.component());
    baza::OwnText addition =
        baza::OwnText(" ") +
        translate("dbupgrade", "The table %1 was held for %2 s by another session.")
            .arg(table.empty() ? std::string("?") : table)
            .arg(kLockWaitSeconds);
    // This lookup only adds detail. If it fails as well, its error is dropped so that the lock
    // error still reaches the operator.
    try {
        const auto sessions = claim_.otherSessions(ownConnectionIds(connections_));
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
    // Database, position, component and code are carried over, so callers can handle the new error
    // like the first; only the added text differs.
    throw StepError(error.database(), error.position(), error.component(),
                    baza::DbError(error.cause(), error.code()), addition);
}

void recordEnd(const std::exception_ptr& error) {
    // The log is English, whatever the operator's language.
    try {
        // Rethrowing lets the handlers sort the error by type, the first match winning, so the
        // general ones stand last. The pointer must not be null: rethrowing a null one is
        // undefined.
        std::rethrow_exception(error);
    } catch (const baza::Refusal& refusal) {
        baza::run_log::refusal(baza::withClosingDot(refusal.english()));
    } catch (const baza::OperatorError& ours) {
        // DbError, ProgramFileError
        baza::run_log::error(baza::withClosingDot(ours.english()));
    } catch (const std::exception& other) {
        baza::run_log::error(baza::withClosingDot(other.what()));
    } catch (...) {
        baza::run_log::error(baza::withClosingDot(baza::unknownError().english()));
    }
}

baza::OwnText alreadyAtText(const std::vector<std::string>& databases) {
    baza::OwnText text;
    for (const std::string& database : databases)
        text +=
            translate("dbupgrade", "%1: already at %2").arg(database).arg(std::string(kRelease)) +
            "\n";
    return text;
}

baza::OwnText sessionsText(const std::vector<baza::ServerSession>& sessions) {
    return translate("dbupgrade", "Sessions on baza, baza1 or test:") + "\n" +
           baza::sessionLines(sessions);
}

baza::OwnText openApplicationReport(UpgradeConnections& connections) {
    baza::OwnText text;
    // Made only to look at the sessions: claim() is not called, and the list is read once without
    // the grace period.
    baza::SiteClaim site(connections.mainConnection(), kUpgradeLockName, upgradedDatabases());
    if (!site.seesEverySession())
        text += cannotSeeSessionsText(connections.mainConnection()) + "\n";
    const auto sessions = site.otherSessions(ownConnectionIds(connections));
    if (!sessions.empty())
        text += translate("dbupgrade", "The application is still open; an upgrade would not "
                                       "start.") +
                "\n" + sessionsText(sessions);
    return text;
}

} // namespace dbupgrade
