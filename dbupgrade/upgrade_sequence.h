// The upgrade to release 19.11.04: the ordered steps over `baza`, then over
// `baza1` where the server has it, then the release written to `test`.`ver`.
// It stops at the first error, which leaves it as an exception.
#pragma once

#include "components.h"

#include <string>
#include <string_view>
#include <vector>

namespace dbupgrade {

struct Step {
    enum class Action {
        Run,         // the statements (when a probe is named: only if it finds nothing)
        OpenVersion, // opens the version query, which the stamp writes through at the end
        FirmNames,   // the foreign-firm name pass
    };
    std::string_view probe; // empty: unconditional
    std::vector<std::string_view> statements;
    Action action = Action::Run;
};

// The steps over `baza`, and those over `baza1` with the twin components.
const std::vector<Step>& bazaPass();
const std::vector<Step>& baza1Pass();

class UpgradeSequence {
  public:
    // `release` is the text written into the version table.
    UpgradeSequence(Components& components, std::string release);

    void run();

  private:
    void runPass(const std::vector<Step>& steps);
    void stampVersion();

    Components& components_;
    std::string release_;
};

} // namespace dbupgrade
