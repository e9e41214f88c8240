/*
 * Runs an upgrade check or a whole upgrade with text streams in place of a window. Both commands
 * register the connection advice, open the connections and do their work in one try block, whose
 * handler prints the error, records the end and picks the exit code. A run goes through prepare,
 * replaceMainProgram and upgrade in that order, while StepLines listens and reports the steps as
 * they end.
 */
#include "console_commands.h"

#include "connection_advice.h"
#include "release.h"
#include "upgrade_check.h"
#include "upgrade_connections.h"
#include "upgrade_preconditions.h"
#include "upgrade_progress.h"
#include "upgrade_steps.h"

#include <baza_data/account_rights.h>
#include <baza_data/run_log.h>
#include <baza_ui/error_report.h>

#include <exception>
#include <string>

namespace dbupgrade {

int checkCommand(std::ostream& out, std::ostream& err) {
    try {
        useConnectionAdvice();
        UpgradeConnections connections;
        baza::requireSeesEveryDatabase(connections.mainConnection());
        const CheckReport report = checkUpgrade(connections.objects());
        out << formatCheckReport(report) << std::flush;
        // Goes to `err`, so that `out` holds the step report alone, and has no say in the exit
        // code.
        err << openApplicationReport(connections).shown() << std::flush;
        return report.upToDate() ? 0 : 1;
    } catch (...) {
        baza::withThrown(std::current_exception(), [&](const std::exception& error) {
            err << baza::shownError(error) << std::endl;
        });
        recordEnd(std::current_exception());
        return 2;
    }
}

namespace {

// A line on the console as each step ends, so that a roll-out's log shows how
// far the run got.
class StepLines : public SequenceObserver {
  public:
    explicit StepLines(std::ostream& out) : out_(out) {}
    // Statements pass in silence; only whole steps get a line.
    void statementStarting(const std::string&, int, std::string_view) override {}
    void statementEnded(const std::string&, int, std::string_view, double, unsigned long long,
                        int) override {}
    void stepEnded(const std::string& database, int position, std::string_view component,
                   double seconds, int ran) override {
        // One text serves both readers: shown() for the console, english() for the run log.
        const baza::OwnText line = stepLine(database, position, component, seconds, ran);
        // std::endl flushes, so the line is out before the next step starts, however long that
        // takes.
        out_ << line.shown() << std::endl;
        baza::run_log::write(line.english());
    }

  private:
    std::ostream& out_;
};

} // namespace

int runCommand(const ProgramFiles& files, std::ostream& out, std::ostream& err) {
    try {
        useConnectionAdvice();
        UpgradeConnections connections;
        UpgradePreconditions run(connections, files, [&](const std::string& notice) {
            err << notice << std::endl;
            baza::run_log::write("notice: " + notice);
        });
        const UpgradePreconditions::Prepared prepared = run.prepare();
        // Comes before the test for UpToDate, so a staged main program is handled even when no
        // database step is due.
        run.replaceMainProgram();
        if (prepared == UpgradePreconditions::Prepared::UpToDate) {
            out << alreadyAtText(run.databases()).shown() << std::flush;
            return 0;
        }
        StepLines lines(out);
        // The summaries below are printed only once upgrade() has returned; a run that fails
        // midway leaves its step lines and the error, but no summary.
        const auto passes = run.upgrade(&lines);
        using baza::translate;
        for (const PassResult& pass : passes)
            out << translate("dbupgrade", "%1: upgraded to %2 (%3, %4)")
                       .arg(pass.database)
                       .arg(std::string(kRelease))
                       .arg(
                           translate("dbupgrade", "%n statements run", nullptr, pass.statementsRun))
                       .arg(translate("dbupgrade", "%n already in place", nullptr,
                                      pass.alreadyInPlace))
                       .shown()
                << "\n";
        out << std::flush;
        return 0;
    } catch (...) {
        // Flushed before the error is written, so that the step lines come first where both
        // streams end in one log.
        out << std::flush;
        baza::withThrown(std::current_exception(), [&](const std::exception& error) {
            err << baza::shownError(error) << std::endl;
        });
        recordEnd(std::current_exception());
        return 1;
    }
}

} // namespace dbupgrade
