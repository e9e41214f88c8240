#include "upgrade_check.h"

#include "upgrade_sequence.h"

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
        break;
    }
    return "always";
}

// Only "no such table" and "no such column" say that the change is missing (a
// reference probe on a table that is not there); the upgrade would then run
// the statement. Any other error is no answer and ends the check.
bool isDueOrUnknown(Components& components, const Command& command) {
    try {
        return isDue(components, command);
    } catch (const baza::DbError& error) {
        if (error.code() == baza::server_error::kNoSuchTable ||
            error.code() == baza::server_error::kNoSuchColumn)
            return true;
        throw;
    }
}

StepReport judge(Components& components, const std::string& database, const Step& step) {
    StepReport report{database, step.position, StepState::Always, "-", {}};
    switch (step.action) {
    case Action::OpenVersion:
        report.statements = {"ver"};
        return report;
    case Action::FirmNames:
        report.statements = {"qStranski", "qFirmi", "AlterSJoin"};
        return report;
    case Action::Run:
        break;
    }
    if (step.probe().empty()) {
        for (const Command& command : step.commands)
            report.statements.emplace_back(command.statement);
        return report;
    }
    report.probe = std::string(step.probe());
    for (const Command& command : step.commands)
        if (isDueOrUnknown(components, command))
            report.statements.emplace_back(command.statement);
    report.state = report.statements.empty()                          ? StepState::Done
                   : report.statements.size() == step.commands.size() ? StepState::Pending
                                                                      : StepState::Partial;
    return report;
}

void judgePass(Components& components, const std::vector<Step>& steps, CheckReport& report) {
    const std::string database = components.mainConnection().database();
    for (const Step& step : steps)
        report.steps.push_back(judge(components, database, step));
}

} // namespace

bool CheckReport::upToDate() const {
    for (const StepReport& step : steps)
        if (step.state == StepState::Pending || step.state == StepState::Partial)
            return false;
    return true;
}

CheckReport checkUpgrade(Components& components) {
    CheckReport report;
    judgePass(components, bazaPass(), report);
    if (!baza::isMissing(components.query("Baza1Set"))) {
        components.mainConnection().switchDatabase("baza1");
        judgePass(components, baza1Pass(), report);
    }
    baza::Query& ver = components.query("ver");
    ver.close();
    ver.open();
    if (ver.rowCount() > 0) {
        ver.first();
        report.release = ver.field("ver");
    }
    return report;
}

std::string formatCheckReport(const CheckReport& report) {
    std::string out;
    for (const StepReport& step : report.steps) {
        out += step.database + "\t" + std::to_string(step.position) + "\t" + stateName(step.state) +
               "\t" + step.probe + "\t";
        for (size_t i = 0; i < step.statements.size(); ++i)
            out += (i ? " " : "") + step.statements[i];
        out += "\n";
    }
    out += "test\tver\t" + report.release.value_or("-") + "\n";
    return out;
}

} // namespace dbupgrade
