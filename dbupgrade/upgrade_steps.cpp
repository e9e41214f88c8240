/*
 * Builds the ordered steps of both database passes and runs them, with the `baza1` steps derived
 * from those for `baza`. UpgradeSteps::run() sends each pass through runPass() and runStep(),
 * where isDue() asks a command's probe just before its statement would run. Database errors are
 * given the database, step position and component on their way out as StepError, and work outside
 * the steps gets position 0. The first pass must open `ver` before stampVersion() can write
 * through it, and the stamp comes last, so a failed run does not reach it.
 */
#include "upgrade_steps.h"

#include "catalogue.h"
#include "firm_names.h"
#include "step_error.h"

#include <baza_data/run_log.h>

#include <chrono>
#include <initializer_list>

namespace dbupgrade {

using Action = Step::Action;

namespace {

// The arguments come probe first, but Command holds the statement first, hence the swap. Position
// 0 is a placeholder until numbered() fills it in.
Step guarded(std::string_view probe, std::string_view statement) {
    return {0, Action::Run, {{statement, probe}}};
}
// For steps whose commands each have a probe of their own, so one may be skipped while its
// neighbour runs.
Step guarded(std::vector<Command> commands) {
    return {0, Action::Run, std::move(commands)};
}
// The empty probe makes isDue() answer true without a query; the action stays at its default, Run.
Step always(std::initializer_list<std::string_view> statements) {
    Step step;
    for (std::string_view s : statements)
        step.commands.push_back({s, {}});
    return step;
}
Step openVersion() {
    return {0, Action::OpenVersion, {}};
}
Step firmNames() {
    return {0, Action::FirmNames, {}};
}

// Gives the steps their places in the `baza` pass.
std::vector<Step> numbered(std::vector<Step> steps) {
    // Counting starts at 1, because 0 marks work outside the steps in a StepError.
    int position = 0;
    for (Step& step : steps)
        step.position = ++position;
    return steps;
}

// Work between the steps (the schema probe, the switch, the stamp): a failure
// names the database and the component.
template <class Action>
decltype(auto) betweenSteps(const std::string& database, std::string_view component,
                            Action&& action) {
    try {
        // The result is handed through unchanged, so the same helper serves the probe, which
        // returns a bool, and the switch and stamp, which return nothing.
        return action();
    } catch (const baza::DbError& error) {
        throw StepError(database, 0, std::string(component), error);
    }
}

} // namespace

std::string_view Step::probe() const {
    return commands.empty() ? std::string_view() : commands.front().probe;
}

const std::vector<Step>& bazaPass() {
    // The order in this list is both the order of execution and the source of the positions shown
    // to the observer and in errors. Inserting a step moves the later ones: `HR` is 3 now because
    // `truncnorma` and the version query precede it.
    static const std::vector<Step> steps = numbered({
        always({"truncnorma"}),
        openVersion(),
        always({"HR"}),
        guarded("izjava_p", "alterprofakturi"),
        always({"alterfakturi"}),
        guarded("ci1014", "ci"),
        always({"ci1"}),
        guarded("zemjaRS", "RS"),
        guarded("zemjaME", "ME"),
        guarded({{"alterupravitel", "ol_u"}, {"alterol", "qryPotpisnik"}}),
        guarded("zabeleska_nalozi", "alternalozi"),
        guarded("zabeleska_fakturi", "alterfakturizab"),
        guarded("qryNOK", "AlterNOK"),
        guarded("qryNormativZbirno", "AlterNormativZbirno"),
        guarded("qryFolder", "AlterFolder"),
        always({"AlterSbroj"}),
        guarded("qryFra", "AlterFra"),
        guarded("qryKor", "AlterKor"),
        firmNames(),
        guarded("qryProfakturi", "cmdProfakturi"),
        guarded("qryFaktur", "cmdFaktur"),
        guarded("qryFaktura", "cmdFaktura"),
        guarded("qryFakturaS", "cmdFakturaS"),
        guarded("qryProfaktura", "cmdProfaktura"),
        guarded({{"cmdOperacii", "qryOperacii"},
                 {"cmdOperaciiNalozi", "qryOperaciiNalozi"},
                 {"cmdNaloziOpis", "qryNaloziOpis"},
                 {"InsertOperacii", "qryOperaciiRows"}}),
        always({"cmdKorisnik", "MRNFakturi", "MRNProFakturi", "MRNSBroj", "MRNima4", "MRNima7",
                "cmdNalozi", "AlterVgradeni", "AlterUslugi"}),
        guarded("qryUslugi", "CreateFakUslugi"),
    });
    return steps;
}

// The `baza` pass with each component replaced by its `baza1` counterpart. The
// version query stays open from the first pass, so it is not opened here.
const std::vector<Step>& baza1Pass() {
    static const std::vector<Step> steps = [] {
        std::vector<Step> twins;
        for (const Step& step : bazaPass()) {
            if (step.action == Action::OpenVersion)
                continue;
            // Copying keeps the position from the `baza` pass, so a step has the same number in
            // both. As the version query at 2 is left out, this pass counts 1, 3, 4 and so on up
            // to 27.
            Step twin = step;
            for (Command& command : twin.commands) {
                command.statement = baza1Counterpart(command.statement);
                // An empty probe has to stay empty, since that is what marks the statement as
                // unconditional.
                if (!command.probe.empty())
                    command.probe = baza1Counterpart(command.probe);
            }
            twins.push_back(std::move(twin));
        }
        return twins;
    }();
    return steps;
}

bool isDue(CatalogueObjects& objects, const Command& command) {
    if (command.probe.empty())
        return true;
    return inComponent(command.probe, [&] {
        try {
            return baza::isMissing(objects.query(command.probe));
        } catch (const baza::DbError& error) {
            // These two codes are handled inside the inComponent() call, so they become a plain
            // "due" and are not reported as a failure of the probe. Other codes are rethrown
            // through it and pick up the probe's name.
            if (error.code() == baza::server_error::kNoSuchTable ||
                error.code() == baza::server_error::kNoSuchColumn)
                return true;
            throw;
        }
    });
}

bool serverHasBaza1(CatalogueObjects& objects) {
    return !baza::isMissing(objects.query("Baza1Set"));
}

// The objects and the observer are kept by reference and pointer, so they must outlive this one;
// the observer may be null.
UpgradeSteps::UpgradeSteps(CatalogueObjects& objects, std::string release,
                           SequenceObserver* observer)
    : objects_(objects), release_(std::move(release)), observer_(observer) {}

namespace {

// The steady clock is not affected by changes to the system time during a long statement.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

std::vector<PassResult> UpgradeSteps::run() {
    std::vector<PassResult> results;
    results.push_back(runPass(bazaPass()));
    // Copied before the switch, so that a failing `Baza1Set` probe is reported under the database
    // the first pass ran on.
    const std::string database = objects_.mainConnection().database();
    const bool hasBaza1 =
        betweenSteps(database, "Baza1Set", [&] { return serverHasBaza1(objects_); });
    if (hasBaza1) {
        // A failure here is reported under `baza1`, the database being switched to, although its
        // pass has not begun.
        betweenSteps("baza1", "MyConnection1", [&] {
            objects_.mainConnection().switchDatabase("baza1");
            objects_.mainConnection().connect();
        });
        results.push_back(runPass(baza1Pass()));
    }
    // Reached only when the passes have ended without an exception.
    betweenSteps("test", "ver", [&] { stampVersion(); });
    return results;
}

PassResult UpgradeSteps::runPass(const std::vector<Step>& steps) {
    PassResult result{objects_.mainConnection().database()};
    for (const Step& step : steps) {
        try {
            const auto start = std::chrono::steady_clock::now();
            // The count in the result runs over the whole pass, so the step's share is a
            // difference: with 9 before and 11 after, the observer is told 2. The version query
            // and the firm-name pass do not raise it and report 0.
            const int ranBefore = result.statementsRun;
            runStep(step, result);
            if (observer_)
                observer_->stepEnded(result.database, step.position, firstComponent(step),
                                     secondsSince(start), result.statementsRun - ranBefore);
        } catch (const ComponentError& error) {
            // Keeps the name of the component that failed, which may be a probe or a later command
            // of the step.
            throw StepError(result.database, step.position, error.component(), error);
        } catch (const baza::DbError& error) {
            // No component was named here, so the error goes under the step's first one.
            throw StepError(result.database, step.position, std::string(firstComponent(step)),
                            error);
        }
    }
    return result;
}

// The name a step's failure is reported under when no component was named.
std::string_view UpgradeSteps::firstComponent(const Step& step) {
    switch (step.action) {
    case Action::OpenVersion:
        return "ver";
    case Action::FirmNames:
        return "qStranski";
    case Action::Run:
        break;
    }
    return step.commands.empty() ? std::string_view() : step.commands.front().statement;
}

void UpgradeSteps::runStep(const Step& step, PassResult& result) {
    const std::string& database = result.database;
    // Tells the observer around one statement of the step.
    auto observed = [&](std::string_view component, int counted, auto&& run) {
        if (observer_)
            observer_->statementStarting(database, step.position, component);
        const auto start = std::chrono::steady_clock::now();
        // If this throws, statementEnded() is not called, and the observer's last word on the
        // statement is that it was starting.
        const unsigned long long rows = run();
        if (observer_)
            observer_->statementEnded(database, step.position, component, secondsSince(start), rows,
                                      counted);
    };
    switch (step.action) {
    case Action::OpenVersion:
        observed("ver", 1, [&] {
            inComponent("ver", [&] { objects_.query("ver").open(); });
            return static_cast<unsigned long long>(objects_.query("ver").rowCount());
        });
        break;
    case Action::FirmNames:
        // Counts as three statements for the observer though it is announced once, so a bar moves
        // by 3 here.
        observed("qStranski", kFirmNameStatements, [&] {
            normaliseFirmNames(FirmNameComponents::of(objects_));
            return static_cast<unsigned long long>(objects_.query("qStranski").rowCount());
        });
        break;
    case Action::Run:
        // Each statement is judged right before it runs, so that a step cut
        // off half-way by an earlier run is finished by this one.
        for (const Command& command : step.commands) {
            if (!isDue(objects_, command)) {
                // A skipped command is not announced to the observer; it shows only in this count.
                ++result.alreadyInPlace;
                continue;
            }
            observed(command.statement, 1, [&] {
                baza::Statement& statement = objects_.statement(command.statement);
                inComponent(command.statement, [&] { statement.execute(); });
                return statement.affectedRows();
            });
            // Comes after the execution, so a statement that threw is not counted as run.
            ++result.statementsRun;
        }
        break;
    }
}

// The first row the version query returned takes the release; an empty table
// gets a new row. The old value is never read.
void UpgradeSteps::stampVersion() {
    baza::Query& ver = objects_.query("ver");
    // Looks at the rows fetched when the first pass opened `ver`; the query is not run again here.
    if (ver.rowCount() == 0) {
        ver.append();
    } else {
        ver.first();
        ver.edit();
    }
    ver.setField("ver", release_);
    ver.applyUpdates();
    // Logged after applyUpdates(), so the line does not appear when writing the release threw.
    baza::run_log::write("stamped test.ver: " + release_);
}

} // namespace dbupgrade
