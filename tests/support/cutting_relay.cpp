/*
 * Forwards bytes between client connections and the server on one background thread, and closes
 * connections where a test asked for it. Each pass of loop() polls the sockets, moves whole
 * packets both ways, extends a cut to the other connections if asked, drops closed pairs, accepts
 * at most one newcomer and publishes the outcome in endPass(). The pairs belong to that thread
 * alone and need no lock; the counters, the cut settings and the stop flag are shared with callers
 * under mutex_. The wake_ pipe ends a poll early for a caller that waits or stops the relay.
 */
#include "cutting_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace baza::test {

namespace {

using Clock = std::chrono::steady_clock;

// Commands after which the client reads nothing.
constexpr unsigned char kQuit = 0x01;
constexpr unsigned char kStmtSendLongData = 0x18;
constexpr unsigned char kStmtClose = 0x19;

// Counting a command without an answer would leave a cut after its answer waiting until the
// deadline.
bool awaitsAnswer(unsigned char command) {
    return command != kQuit && command != kStmtSendLongData && command != kStmtClose;
}

bool sendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would
        // end the process; send may also take only part of the data.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The size of the first whole packet in `bytes` (3 bytes of length, 1 of
// sequence number, the payload), or 0 while it is incomplete.
size_t wholePacket(const std::string& bytes) {
    if (bytes.size() < 4)
        return 0;
    const auto* header = reinterpret_cast<const unsigned char*>(bytes.data());
    // The length is little-endian and excludes the header: bytes 05 00 00 give 4 + 5 = 9, so 8
    // buffered bytes still return 0.
    const size_t size = 4 + (header[0] | header[1] << 8 | header[2] << 16);
    return bytes.size() < size ? 0 : size;
}

} // namespace

// One client connection and its way to the server. There is no destructor: whoever drops a pair
// must have called close() first.
struct CuttingRelay::Pair {
    int client = -1;
    int server = -1;
    std::string fromClient; // bytes not yet forwarded: an incomplete packet
    std::string fromServer;
    // The number of the command whose answer the server sends now (0 while
    // connecting).
    int answering = 0;
    // For the cut command: how many packets of its answer still reach the
    // client before the connection is closed, and by when the answer is
    // awaited at the latest.
    std::optional<int> passBeforeCut;
    Clock::time_point answerDeadline;
    bool closed = false;

    // May be called repeatedly within a pass; a second ::close could hit a descriptor number
    // already in use again.
    void close() {
        if (closed)
            return;
        ::close(client);
        ::close(server);
        closed = true;
    }
};

CuttingRelay::CuttingRelay(int serverPort) : serverPort_(serverPort) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back below.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        pipe(wake_) != 0)
        throw std::runtime_error("the relay cannot listen");
    port_ = ntohs(address.sin_port);
    // Started last, since the loop uses the listener and the pipe at once.
    thread_ = std::thread([this] { loop(); });
}

CuttingRelay::~CuttingRelay() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    if (write(wake_[1], "x", 1) < 0) {
        // The loop also wakes up by its poll timeout.
    }
    // The loop still polls the descriptors until it ends, so they are closed only after the join.
    thread_.join();
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

int CuttingRelay::commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

int CuttingRelay::answerPackets(int command) const {
    std::lock_guard lock(mutex_);
    if (command < 1 || command > static_cast<int>(answerPackets_.size()))
        throw std::out_of_range("the relay has counted no command " + std::to_string(command));
    return answerPackets_[command - 1];
}

void CuttingRelay::cutAt(int k, Cut how, Scope scope, int answerPackets) {
    if (k < 1 || (how == Cut::InAnswer) != (answerPackets > 0))
        throw std::invalid_argument("the relay's cut needs k >= 1, and packets for InAnswer only");
    std::lock_guard lock(mutex_);
    // Stored as an absolute number: after 7 counted commands, k = 2 cuts the 9th.
    cutAtCommand_ = commands_ + k;
    how_ = how;
    scope_ = scope;
    cutAnswerPackets_ = answerPackets;
    // Arms the new cut and also ends the refusal of connections left by an earlier
    // Scope::Everything.
    cut_ = false;
}

bool CuttingRelay::hasCut() const {
    std::lock_guard lock(mutex_);
    return cut_;
}

void CuttingRelay::waitUntilClientsClosed(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // A pass that starts after this call and finds nothing open: every
    // connection accepted before was read to its end.
    const unsigned long wanted = idlePasses_ + 2;
    if (write(wake_[1], "x", 1) < 0) {
        // The loop also wakes up by its poll timeout.
    }
    // With 5 idle passes so far the wait is for 7: the sixth may have polled before this call, the
    // seventh starts after it. Waiting releases the mutex, which endPass() needs.
    if (!changed_.wait_for(lock, limit, [&] { return idlePasses_ >= wanted; }))
        throw std::runtime_error("the relay still has " + std::to_string(openConnections_) +
                                 " connection(s) open");
}

void CuttingRelay::delayCommands(std::chrono::microseconds delay) {
    std::lock_guard lock(mutex_);
    delay_ = delay;
}

void CuttingRelay::loop() {
    Pairs pairs;
    while (!stopping()) {
        // Positions matter: 0 is the listener, 1 the pipe, and pair i has 2 + 2i (client) and 3 +
        // 2i (server).
        std::vector<pollfd> fds = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        for (const auto& p : pairs) {
            fds.push_back({p->client, POLLIN, 0});
            fds.push_back({p->server, POLLIN, 0});
        }
        // The 50 ms limit lets a silent relay still notice a stop or an expired answer deadline.
        poll(fds.data(), fds.size(), 50);
        const auto now = Clock::now();
        // An undrained pipe would make every later poll return immediately.
        if (fds[1].revents & POLLIN) {
            char drained[64];
            if (read(wake_[0], drained, sizeof drained) < 0) {
                // Nothing to drain after all.
            }
        }
        for (size_t i = 0; i < pairs.size(); ++i)
            relay(*pairs[i], fds[2 + 2 * i].revents, fds[3 + 2 * i].revents, now);
        const bool everythingCut = cutEverything(pairs);
        // Closed pairs are removed only now, because the loop above matches pairs to fds by index.
        std::erase_if(pairs, [](const auto& p) { return p->closed; });
        const bool waiting = fds[0].revents & POLLIN;
        if (waiting)
            acceptConnection(pairs, everythingCut);
        endPass(pairs, waiting);
    }
    for (auto& p : pairs)
        p->close();
}

bool CuttingRelay::stopping() const {
    std::lock_guard lock(mutex_);
    return stop_;
}

void CuttingRelay::relay(Pair& p, short clientEvents, short serverEvents, TimePoint now) {
    // The server goes first, so packets already here are counted for their own command before a
    // new one changes `answering`. A hang-up is also handled by reading, which finds any remaining
    // bytes first.
    if (serverEvents & (POLLIN | POLLHUP | POLLERR)) {
        forwardAnswer(p);
        if (p.closed)
            return;
    }
    if (p.passBeforeCut && now > p.answerDeadline) {
        p.close();
        return;
    }
    if (clientEvents & (POLLIN | POLLHUP | POLLERR))
        forwardCommands(p, now);
}

void CuttingRelay::forwardAnswer(Pair& p) {
    char buffer[65536];
    const ssize_t n = recv(p.server, buffer, sizeof buffer, 0);
    // A count of 0 stands for Cut::AfterAnswer: the first bytes from the server trigger the close.
    if (n <= 0 || (p.passBeforeCut && *p.passBeforeCut == 0)) {
        // The answer of the cut command is dropped with the connection.
        p.close();
        return;
    }
    p.fromServer.append(buffer, static_cast<size_t>(n));
    // One read may bring several packets or part of one; an incomplete rest stays for the next
    // pass.
    while (const size_t size = wholePacket(p.fromServer)) {
        // Counted before it goes on: once the client has it, so has the count.
        if (p.answering > 0) {
            std::lock_guard lock(mutex_);
            ++answerPackets_[p.answering - 1];
        }
        if (!sendAll(p.client, p.fromServer.data(), size)) {
            p.close();
            return;
        }
        p.fromServer.erase(0, size);
        // With 2 packets to pass, the first leaves 1 and the second leaves 0 and closes, dropping
        // whatever is still buffered.
        if (p.passBeforeCut && --*p.passBeforeCut == 0) {
            p.close();
            return;
        }
    }
}

void CuttingRelay::forwardCommands(Pair& p, TimePoint now) {
    char buffer[65536];
    const ssize_t n = recv(p.client, buffer, sizeof buffer, 0);
    if (n <= 0) {
        p.close();
        return;
    }
    p.fromClient.append(buffer, static_cast<size_t>(n));
    // Forward whole packets.
    while (!p.closed) {
        const size_t size = wholePacket(p.fromClient);
        if (size == 0)
            break;
        const auto* packet = reinterpret_cast<const unsigned char*>(p.fromClient.data());
        Counted counted;
        // Byte 3 is the sequence number and byte 4 the command, present only if the payload is not
        // empty. Login replies and continuation packets have a later sequence number and go on
        // uncounted.
        if (packet[3] == 0 && size > 4 && awaitsAnswer(packet[4]))
            counted = countCommand(p, now);
        // Sleeps without the mutex, so callers can still read the counts, but all connections
        // wait, as they share this thread.
        if (counted.delay.count() > 0)
            std::this_thread::sleep_for(counted.delay);
        if (counted.cutBefore || !sendAll(p.server, p.fromClient.data(), size)) {
            p.close();
            break;
        }
        p.fromClient.erase(0, size);
    }
}

// The counter and answerPackets_ grow together under one lock, so command n always has its slot at
// n - 1.
CuttingRelay::Counted CuttingRelay::countCommand(Pair& p, TimePoint now) {
    std::lock_guard lock(mutex_);
    Counted counted;
    counted.delay = delay_;
    ++commands_;
    answerPackets_.push_back(0);
    p.answering = commands_;
    if (!cut_ && commands_ == cutAtCommand_) {
        cut_ = true;
        counted.cutBefore = how_ == Cut::BeforeServer;
        if (!counted.cutBefore) {
            p.passBeforeCut = how_ == Cut::InAnswer ? cutAnswerPackets_ : 0;
            // A safeguard only: every counted command has an answer.
            p.answerDeadline = now + std::chrono::seconds(60);
        }
    }
    return counted;
}

bool CuttingRelay::cutEverything(Pairs& pairs) {
    bool everythingCut = false;
    {
        std::lock_guard lock(mutex_);
        everythingCut = cut_ && scope_ == Scope::Everything;
    }
    // A pair with passBeforeCut set is spared here; forwardAnswer() or the deadline closes it
    // later.
    if (everythingCut)
        for (auto& p : pairs)
            if (!p->passBeforeCut)
                p->close();
    return everythingCut;
}

void CuttingRelay::acceptConnection(Pairs& pairs, bool everythingCut) {
    // Accepted even after a cut of everything, then closed below; left in the queue, it would keep
    // the listener readable and no pass would be idle.
    const int client = accept(listener_, nullptr, nullptr);
    const int server = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(serverPort_));
    if (client >= 0 && server >= 0 && !everythingCut &&
        connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // Each packet goes on at once, as the client and the server send theirs.
        const int on = 1;
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        auto p = std::make_unique<Pair>();
        p->client = client;
        p->server = server;
        pairs.push_back(std::move(p));
    } else {
        if (client >= 0)
            ::close(client);
        if (server >= 0)
            ::close(server);
    }
}

void CuttingRelay::endPass(const Pairs& pairs, bool waiting) {
    {
        std::lock_guard lock(mutex_);
        openConnections_ = static_cast<int>(pairs.size());
        // A pass that saw a waiting connection is not idle, even if that connection was refused.
        if (pairs.empty() && !waiting)
            ++idlePasses_;
    }
    changed_.notify_all();
}

} // namespace baza::test
