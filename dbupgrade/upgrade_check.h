// What an upgrade would do, read from the databases without changing them: the
// state of every step of the sequence and the release in `test`.`ver`.
#pragma once

#include "catalogue_objects.h"

#include <baza_data/value.h>

#include <string>
#include <vector>

namespace dbupgrade {

enum class StepState {
    Done,    // every change of the step is there
    Pending, // none is
    Partial, // some are, some are not
    Always,  // the step runs on every upgrade
};

struct StepReport {
    std::string database;
    int position = 0;
    StepState state = StepState::Always;
    std::string probe; // the step's probe, "-" when it has none
    // What an upgrade would still run: nothing when done, the step's own
    // statements when it always runs.
    std::vector<std::string> statements;
};

struct CheckReport {
    std::vector<StepReport> steps;
    baza::Value release; // the first row of `test`.`ver`; null when none

    // Nothing pending and nothing partial.
    bool upToDate() const;
};

// Judges every statement of every step as the upgrade does (isDue), on `baza`,
// then on `baza1` when the server has it (switching MyConnection1 there for
// the probes that read the current database). Runs no statement. Leaves
// MyConnection1 on the database it found it on, also after an error, and the
// version query closed. An error of a probe other than a missing table or
// column leaves as baza::DbError.
CheckReport checkUpgrade(CatalogueObjects& objects);

// One tab-separated line per step: database, position, state, probe, the
// statements blank-separated; then "test", "ver" and the release ("-" when none).
std::string formatCheckReport(const CheckReport& report);

} // namespace dbupgrade
