/*
 * Works out what an upgrade would still have to do and renders the result as tab-separated text.
 * checkUpgrade goes through the steps of one pass and then, where there is a second database,
 * those of the other; judge turns a step into a StepReport, and the stamped release is read last.
 * The current database of the main connection is shared state: judging reads it, so switching and
 * judging must keep their order, and checkUpgrade puts it back afterwards.
 */
#include "upgrade_check.h"

#include "upgrade_steps.h"

#include <baza_data/db_error.h>

namespace dbupgrade {
namespace {

using Action = Step::Action;

const char* stateName(StepState state) {
    switch (state) {
    case StepState::Done:
        return "done";
    case StepState::Pending:
        return "pending";
    case StepState::Partial:
        return "partial";
    case StepState::Always:
        // With no default label, a compiler can warn when a new state has no case.
        break;
    }
    return "always";
}

StepReport judge(CatalogueObjects& objects, const std::string& database, const Step& step) {
    StepReport report{database, step.position, StepState::Always, "-", {}};
    switch (step.action) {
    case Action::OpenVersion:
        // Steps of the two special actions have no probe consulted: they keep the state Always and
        // report fixed names instead of their commands.
        report.statements = {"ver"};
        return report;
    case Action::FirmNames:
        report.statements = {"qStranski", "qFirmi", "AlterSJoin"};
        return report;
    case Action::Run:
        break;
    }
    // Without a probe nothing can be found in place, so the whole command list counts as still to
    // run and the probe column keeps its "-".
    if (step.probe().empty()) {
        for (const Command& command : step.commands)
            report.statements.emplace_back(command.statement);
        return report;
    }
    report.probe = std::string(step.probe());
    for (const Command& command : step.commands)
        if (isDue(objects, command))
            report.statements.emplace_back(command.statement);
    // With three commands, none due gives Done, three due Pending, one or two due Partial. The
    // empty test comes first, so a step with a probe but no commands is Done, not Pending.
    report.state = report.statements.empty()                          ? StepState::Done
                   : report.statements.size() == step.commands.size() ? StepState::Pending
                                                                      : StepState::Partial;
    return report;
}

void judgePass(CatalogueObjects& objects, const std::vector<Step>& steps, CheckReport& report) {
    // The reports are labelled with the connection's current database, so the caller must have
    // switched before calling.
    const std::string database = objects.mainConnection().database();
    for (const Step& step : steps)
        report.steps.push_back(judge(objects, database, step));
}

// The steps of both passes, the `baza1` pass on `baza1` where the server has it.
void judgeSteps(CatalogueObjects& objects, CheckReport& report) {
    judgePass(objects, bazaPass(), report);
    if (serverHasBaza1(objects)) {
        objects.mainConnection().switchDatabase("baza1");
        judgePass(objects, baza1Pass(), report);
    }
}

// The first row of `ver`, read afresh; the query is left closed, so that the
// upgrade's own opening reads it again.
baza::Value release(CatalogueObjects& objects) {
    baza::Query& ver = objects.query("ver");
    ver.close();
    ver.open();
    // Stays null when the table has no rows, which the report later shows as "-".
    baza::Value value;
    if (ver.rowCount() > 0) {
        ver.first();
        value = ver.field("ver");
    }
    ver.close();
    return value;
}

} // namespace

// Steps that always run are passed over; counting them would keep an installation that has such a
// step from ever being up to date.
bool CheckReport::upToDate() const {
    for (const StepReport& step : steps)
        if (step.state == StepState::Pending || step.state == StepState::Partial)
            return false;
    return true;
}

CheckReport checkUpgrade(CatalogueObjects& objects) {
    baza::Connection& main = objects.mainConnection();
    const std::string startedOn = main.database();
    CheckReport report;
    try {
        judgeSteps(objects, report);
    } catch (const baza::DbError&) {
        // Back where it was when it still can be; the check's error is the one to report.
        if (main.isConnected() && main.database() != startedOn) {
            // The inner handler swallows a failed switch, so the bare throw below still passes on
            // the error of the check.
            try {
                main.switchDatabase(startedOn);
            } catch (const baza::DbError&) {
            }
        }
        throw;
    }
    // On the normal path a failed switch back is not swallowed but leaves as the error.
    if (main.database() != startedOn)
        main.switchDatabase(startedOn);
    report.release = release(objects);
    return report;
}

std::string formatCheckReport(const CheckReport& report) {
    std::string out;
    for (const StepReport& step : report.steps) {
        out += step.database + "\t" + std::to_string(step.position) + "\t" + stateName(step.state) +
               "\t" + step.probe + "\t";
        // The blank goes before the second and later names, so two statements a and b give "a b"
        // with nothing trailing.
        for (size_t i = 0; i < step.statements.size(); ++i)
            out += (i ? " " : "") + step.statements[i];
        out += "\n";
    }
    out += "test\tver\t" + report.release.value_or("-") + "\n";
    return out;
}

} // namespace dbupgrade
