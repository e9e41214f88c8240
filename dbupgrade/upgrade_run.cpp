#include "upgrade_run.h"

#include "release.h"

#include <utility>

namespace dbupgrade {

UpgradeRun::UpgradeRun(UpgradeSession& session, Notice notice)
    : session_(session), notice_(std::move(notice)) {}

UpgradeRun::Prepared UpgradeRun::prepare() {
    Components& components = session_.components();
    const CheckReport report = checkUpgrade(components);
    // The check leaves MyConnection1 on the last database it judged and the
    // version query open; the upgrade starts on `baza` and reads `ver` afresh.
    components.mainConnection().switchDatabase("baza");
    components.query("ver").close();
    databases_.clear();
    for (const StepReport& step : report.steps)
        if (databases_.empty() || databases_.back() != step.database)
            databases_.push_back(step.database);
    if (report.upToDate() && report.release == baza::Value(std::string(kRelease)))
        return Prepared::UpToDate;
    ready_ = true;
    return Prepared::Ready;
}

std::vector<PassResult> UpgradeRun::upgrade() {
    if (!ready_)
        throw std::logic_error("the upgrade was not prepared");
    ready_ = false;
    return UpgradeSequence(session_.components(), std::string(kRelease)).run();
}

std::string alreadyAtText(const std::vector<std::string>& databases) {
    std::string text;
    for (const std::string& database : databases)
        text += database + ": already at " + std::string(kRelease) + "\n";
    return text;
}

} // namespace dbupgrade
