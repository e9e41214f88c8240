// The upgrade to release 19.11.04: the ordered steps over `baza`, then over
// `baza1` where the server has it, then the release written to `test`.`ver`.
// It stops at the first error, which leaves it as a StepError naming the
// database, the step and the component.
#pragma once

#include "catalogue_objects.h"

#include <string>
#include <string_view>
#include <vector>

namespace dbupgrade {

// One statement of a step and the probe that says whether its change is still
// missing: the statement runs only when the probe finds nothing. A statement
// without a probe runs on every pass.
struct Command {
    std::string_view statement;
    std::string_view probe;
};

struct Step {
    enum class Action {
        Run,         // the commands, each under its own probe
        OpenVersion, // opens the version query, which the stamp writes through at the end
        FirmNames,   // the foreign-firm name pass
    };
    int position = 0; // place in the `baza` pass, 1 to 27
    Action action = Action::Run;
    std::vector<Command> commands;

    // The probe that decides the step's first statement; empty when the step
    // is unconditional (or no Run step at all).
    std::string_view probe() const;
};

// The steps over `baza`, and those over `baza1` with the twin components.
const std::vector<Step>& bazaPass();
const std::vector<Step>& baza1Pass();

// Whether the command is due: always for a command without a probe; otherwise
// when its probe, run afresh, finds no row, or fails because the table or
// column it reads is not there ("no such table", "no such column"; the
// statement then meets the server's own error). Any other error of the probe
// leaves as a ComponentError naming it. The upgrade runs what this says is
// due, and the check reports it as still to run.
bool isDue(CatalogueObjects& objects, const Command& command);

// Whether the server has the database `baza1`, as the probe Baza1Set sees it.
bool serverHasBaza1(CatalogueObjects& objects);

// What one database pass did.
struct PassResult {
    std::string database;
    int statementsRun = 0;  // statements of the catalogue executed (the firm-name updates aside)
    int alreadyInPlace = 0; // guarded statements skipped because their change was there
};

// Where the sequence is, for a window's bar, the console and the run's record.
// The counted statements are those an upgrade check lists for a step, so that
// their sum over the check's report is the whole run.
class SequenceObserver {
  public:
    virtual ~SequenceObserver() = default;
    // A statement (the firm-name pass and the version query count as their
    // step's) is about to run at `position` of the pass over `database`.
    virtual void statementStarting(const std::string& database, int position,
                                   std::string_view component) = 0;
    // It ended; `counted` statements of the check's report are done with it.
    virtual void statementEnded(const std::string& database, int position,
                                std::string_view component, double seconds, unsigned long long rows,
                                int counted) = 0;
    // A step ended: `component` is its first, `ran` how many of its statements
    // ran (0 when every change was in place).
    virtual void stepEnded(const std::string& database, int position, std::string_view component,
                           double seconds, int ran) = 0;
};

// The statements the check counts for the firm-name pass: its two queries and
// the rewrite.
inline constexpr int kFirmNameStatements = 3;

class UpgradeSteps {
  public:
    // `release` is the text written into the version table.
    UpgradeSteps(CatalogueObjects& objects, std::string release,
                 SequenceObserver* observer = nullptr);

    // The passes in the order they ran.
    std::vector<PassResult> run();

  private:
    PassResult runPass(const std::vector<Step>& steps);
    void runStep(const Step& step, PassResult& result);
    static std::string_view firstComponent(const Step& step);
    void stampVersion();

    CatalogueObjects& objects_;
    std::string release_;
    SequenceObserver* observer_;
};

} // namespace dbupgrade
