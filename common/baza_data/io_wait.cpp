/*
 * Waits on one socket on behalf of Connector/C's non-blocking calls, through whichever waiter is
 * installed. Without one, ioWaiter gives a built-in waiter that hands each wait to pollWait, which
 * blocks the calling thread.
 */
#include <baza_data/io_wait.h>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <poll.h>
#endif

#include <mysql.h>

#include <cerrno>
#include <chrono>

namespace baza {

// waitOn passes the client's status bits to wait() unconverted, and the answer goes straight back
// to the client, so the numbers must agree.
static_assert(IoWaiter::Read == MYSQL_WAIT_READ && IoWaiter::Write == MYSQL_WAIT_WRITE &&
              IoWaiter::Except == MYSQL_WAIT_EXCEPT && IoWaiter::Timeout == MYSQL_WAIT_TIMEOUT);

namespace {

class PollWaiter : public IoWaiter {
  public:
    int wait(std::intptr_t socket, int events, unsigned timeoutMs) override {
        return pollWait(socket, events, timeoutMs);
    }
};

PollWaiter pollWaiter;
IoWaiter* installed = nullptr;

} // namespace

IoWaiter& ioWaiter() {
    return installed ? *installed : pollWaiter;
}

void setIoWaiter(IoWaiter* waiter) {
    installed = waiter;
}

int pollWait(std::intptr_t socket, int events, unsigned timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const bool bounded = (events & IoWaiter::Timeout) != 0;
    // A fixed end time keeps restarts after EINTR within the limit: interrupted after 300 of 1000
    // ms, poll is called again with about 700.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
#ifdef _WIN32
    WSAPOLLFD fd{};
    fd.fd = static_cast<SOCKET>(socket);
#else
    pollfd fd{};
    fd.fd = static_cast<int>(socket);
#endif
    if (events & IoWaiter::Read)
        fd.events |= POLLIN;
    if (events & IoWaiter::Write)
        fd.events |= POLLOUT;
#ifndef _WIN32
    // WSAPoll refuses POLLPRI.
    if (events & IoWaiter::Except)
        fd.events |= POLLPRI;
#endif
    for (;;) {
        int wait = -1;
        if (bounded) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            wait = left.count() > 0 ? static_cast<int>(left.count()) : 0;
        }
        fd.revents = 0;
#ifdef _WIN32
        const int n = WSAPoll(&fd, 1, wait);
        if (n < 0)
            return events & (IoWaiter::Read | IoWaiter::Write);
#else
        const int n = poll(&fd, 1, wait);
        if (n < 0 && errno == EINTR)
            continue;
        // A failed poll hands the socket back to the client, whose own call
        // then reports what is wrong with it.
        if (n < 0)
            return events & (IoWaiter::Read | IoWaiter::Write);
#endif
        if (n == 0)
            return IoWaiter::Timeout;
        int happened = 0;
        // A hang-up or socket error counts as ready for whatever was asked, so the client's next
        // read or write meets the error itself.
        if (fd.revents & (POLLIN | POLLHUP | POLLERR))
            happened |= events & IoWaiter::Read;
        if (fd.revents & (POLLOUT | POLLHUP | POLLERR))
            happened |= events & IoWaiter::Write;
#ifndef _WIN32
        if (fd.revents & POLLPRI)
            happened |= IoWaiter::Except;
#endif
        // Some other event, such as POLLNVAL alone, also hands the socket back to the client as
        // ready.
        if (happened == 0)
            happened = events & (IoWaiter::Read | IoWaiter::Write);
        return happened;
    }
}

} // namespace baza
