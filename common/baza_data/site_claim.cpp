/*
 * Keeps a run apart from others on the same server, by a named lock and by looking at the sessions
 * on its databases. claim() either returns with the lock held or throws. The session lists do not
 * check that the lock is held, and each call asks the server anew.
 */
#include <baza_data/site_claim.h>

#include <baza_data/account_rights.h>
#include <baza_data/refusal.h>

#include <optional>
#include <thread>
#include <utility>

namespace baza {

SiteClaim::SiteClaim(Connection& connection, std::string lockName,
                     std::vector<std::string> databases)
    : connection_(connection), lock_(connection, std::move(lockName)),
      databases_(std::move(databases)) {}

void SiteClaim::claim(const OwnText& heldByAnother) {
    // Comes before the lock, so an account that fails the check leaves no lock to give back.
    requireSeesEveryDatabase(connection_);
    std::optional<ServerSession> holder;
    for (int attempt = 0; attempt < kLockTries; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(kLockRetryPause);
        if (lock_.tryAcquire())
            return;
        // A holder that can be seen ends the tries at once; only an unseen one is worth another
        // pause. Three tries make two pauses, 100 ms in all.
        holder = lock_.holder();
        if (holder)
            break;
    }
    const OwnText who = holder ? shownSession(*holder)
                               : translate("baza", "its session is not visible to this account");
    throw Refusal(OwnText(heldByAnother).arg(who));
}

void SiteClaim::release() {
    lock_.release();
}

bool SiteClaim::seesEverySession() {
    return baza::seesEverySession(connection_);
}

std::vector<ServerSession>
SiteClaim::otherSessions(const std::vector<unsigned long long>& alsoOurs) {
    return sessionsOnDatabases(connection_, databases_, alsoOurs);
}

std::vector<ServerSession>
SiteClaim::otherSessionsAfter(std::chrono::milliseconds grace,
                              const std::vector<unsigned long long>& alsoOurs) {
    const auto deadline = std::chrono::steady_clock::now() + grace;
    std::vector<ServerSession> sessions = otherSessions(alsoOurs);
    // The first look precedes any wait, so a zero grace still gives a real list. The deadline is
    // tested before the pause, not after: a grace of 250 ms looks at about 0, 100, 200 and 300 ms.
    while (!sessions.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        sessions = otherSessions(alsoOurs);
    }
    return sessions;
}

} // namespace baza
