// What a program makes sure of at a live site before its first change: the
// account sees every database (one it cannot see would be left unchanged and
// the run still end as if all were done), the program's server-wide named lock
// is taken (two runs never interleave), and the sessions of others on the
// databases it changes can be listed. Every line that names another session
// is shown escaped: what a session says of itself (its user, its host) may
// hold bytes that cannot be shown.
#pragma once

#include <baza_data/own_text.h>
#include <baza_data/server_lock.h>
#include <baza_data/server_sessions.h>

#include <chrono>
#include <string>
#include <vector>

namespace baza {

class Connection;

class SiteClaim {
  public:
    // `connection` takes the lock and must stay open while it is held;
    // `databases` are the ones the program changes.
    SiteClaim(Connection& connection, std::string lockName, std::vector<std::string> databases);

    // The account check, then the lock. The account check raises DbError
    // naming the SHOW DATABASES privilege. A lock that another session holds
    // raises Refusal with `heldByAnother`, its %1 filled with that session's
    // line or with a phrase saying that it cannot be seen. A holder that the
    // process list no longer shows may have given the lock back in the
    // meantime (a run that just ended), so the lock is tried kLockTries times,
    // kLockRetryPause apart, before that phrase is used.
    void claim(const OwnText& heldByAnother);
    static constexpr int kLockTries = 3;
    static constexpr std::chrono::milliseconds kLockRetryPause{50};

    // Gives the lock back; nothing when it is not held.
    void release();
    bool held() const { return lock_.held(); }

    // Whether the account sees every session of the server (PROCESS
    // privilege); without it, otherSessions() finds none of others.
    bool seesEverySession();
    // The sessions on the databases, the claim's connection and `alsoOurs`
    // (the program's other connections) aside.
    std::vector<ServerSession> otherSessions(const std::vector<unsigned long long>& alsoOurs = {});
    // The same, looked at again every 100 ms for up to `grace` while any is
    // there (a run that just ended is still closing): the ones left.
    std::vector<ServerSession>
    otherSessionsAfter(std::chrono::milliseconds grace,
                       const std::vector<unsigned long long>& alsoOurs = {});

  private:
    Connection& connection_;
    ServerLock lock_;
    std::vector<std::string> databases_;
};

} // namespace baza
