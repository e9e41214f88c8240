// How the data layer waits for the server. Every call that needs the server
// runs through Connector/C's non-blocking calls; when one has to wait, it asks
// the current waiter to wait until the connection's socket is ready or the
// client's timeout passes. The default waiter blocks in poll(); a program with
// windows installs one that keeps its windows answering meanwhile.
#pragma once

#include <cstdint>
#include <functional>

namespace baza {

class IoWaiter {
  public:
    // What a wait is for and what happened, as bits.
    enum : int { Read = 1, Write = 2, Except = 4, Timeout = 8 };

    virtual ~IoWaiter() = default;
    // Waits until `socket` is ready for one of `events` (Read, Write, Except),
    // or, when `events` has Timeout, until `timeoutMs` has passed. Returns the
    // bits of what happened: the ready ones, or Timeout.
    virtual int wait(std::intptr_t socket, int events, unsigned timeoutMs) = 0;
    // Runs `call`, one blocking call of the client, to its end. For a
    // connection that cannot use the non-blocking calls (TLS through Windows'
    // Schannel, which Connector/C's non-blocking calls bypass). The poll
    // waiter runs it in place; a waiter of windows runs it on a thread of its
    // own while the windows answer. `call` touches nothing but the client.
    virtual void runAside(const std::function<void()>& call) { call(); }
};

// The waiter in use: the one installed, else the poll() one.
IoWaiter& ioWaiter();
// Installs `waiter` for every later wait; null restores the poll() one. The
// waiter must outlive its use.
void setIoWaiter(IoWaiter* waiter);

// The poll() waiter, for a waiter that wants to wait without its own loop.
int pollWait(std::intptr_t socket, int events, unsigned timeoutMs);

} // namespace baza
