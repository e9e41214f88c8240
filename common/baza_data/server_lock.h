// A server-wide named lock (GET_LOCK), so that two runs of a program never
// interleave on one server. The server releases it when its connection closes,
// so a run that is killed leaves nothing behind.
#pragma once

#include <baza_data/server_sessions.h>

#include <optional>
#include <string>

namespace baza {

class Connection;

class ServerLock {
  public:
    ServerLock(Connection& connection, std::string name);
    ServerLock(const ServerLock&) = delete;
    ServerLock& operator=(const ServerLock&) = delete;

    const std::string& name() const { return name_; }

    // Takes the lock without waiting; false when another session holds it.
    // Raises DbError when the server could not take it at all.
    bool tryAcquire();
    // The session that holds the lock, when the server tells (an account
    // without the PROCESS privilege sees only its own sessions).
    std::optional<ServerSession> holder();
    // Gives the lock back; nothing when it is not held.
    void release();
    // Taken by this object on its connection (which must stay open for it to
    // stay held).
    bool held() const { return held_; }

  private:
    Connection& connection_;
    std::string name_;
    bool held_ = false;
};

} // namespace baza
