// One start of the upgrade at a live site, as the window's continue button and
// `--run` make it: first the checks that change nothing (whether the
// installation is already at the release), then the upgrade sequence itself.
#pragma once

#include "upgrade_check.h"
#include "upgrade_sequence.h"
#include "upgrade_session.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace dbupgrade {

// The upgrade did not start: nothing was changed, and the operator may try
// again once the reason is gone. The text says why.
class Refusal : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class UpgradeRun {
  public:
    // Something the operator should know that does not stop the upgrade.
    using Notice = std::function<void(const std::string& text)>;

    UpgradeRun(UpgradeSession& session, Notice notice);

    enum class Prepared {
        Ready,    // the upgrade may run
        UpToDate, // the release is stamped and nothing is pending: nothing is to run
    };
    // The checks before the first statement; runs no statement. Raises
    // Refusal, or baza::DbError when the server cannot be read.
    Prepared prepare();
    // The databases of the installation, as prepare() found them.
    const std::vector<std::string>& databases() const { return databases_; }

    // The sequence and the stamp; prepare() must have said Ready. A failure
    // leaves as StepError.
    std::vector<PassResult> upgrade();

  private:
    UpgradeSession& session_;
    Notice notice_;
    std::vector<std::string> databases_;
    bool ready_ = false;
};

// "baza: already at 19.11.04", one line per database, each ending with "\n".
std::string alreadyAtText(const std::vector<std::string>& databases);

} // namespace dbupgrade
