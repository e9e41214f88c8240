#include "cutting_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

namespace baza::test {

struct CuttingRelay::Pair {
    int client = -1;
    int server = -1;
    std::string fromClient; // bytes not yet forwarded: an incomplete packet
    // After a command forwarded for an AfterAnswer cut: the time by which the
    // answer is awaited (a command without an answer is cut then).
    std::optional<std::chrono::steady_clock::time_point> cutOnAnswer;
    bool closed = false;

    void close() {
        if (closed)
            return;
        ::close(client);
        ::close(server);
        closed = true;
    }
};

namespace {

bool sendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

CuttingRelay::CuttingRelay(int serverPort) : serverPort_(serverPort) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        pipe(wake_) != 0)
        throw std::runtime_error("the relay cannot listen");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { loop(); });
}

CuttingRelay::~CuttingRelay() {
    stop_ = true;
    if (write(wake_[1], "x", 1) < 0) {
        // The loop also wakes up by its poll timeout.
    }
    thread_.join();
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

int CuttingRelay::commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

void CuttingRelay::cutAt(int k, Cut how, Scope scope) {
    std::lock_guard lock(mutex_);
    cutAtCommand_ = commands_ + k;
    how_ = how;
    scope_ = scope;
    cut_ = false;
}

bool CuttingRelay::hasCut() const {
    std::lock_guard lock(mutex_);
    return cut_;
}

void CuttingRelay::loop() {
    std::vector<std::unique_ptr<Pair>> pairs;
    while (!stop_) {
        std::vector<pollfd> fds = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        for (const auto& p : pairs) {
            fds.push_back({p->client, POLLIN, 0});
            fds.push_back({p->server, POLLIN, 0});
        }
        poll(fds.data(), fds.size(), 50);
        const auto now = std::chrono::steady_clock::now();

        for (size_t i = 0; i < pairs.size(); ++i) {
            Pair& p = *pairs[i];
            const short clientEvents = fds[2 + 2 * i].revents;
            const short serverEvents = fds[3 + 2 * i].revents;
            char buffer[65536];
            if (serverEvents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = recv(p.server, buffer, sizeof buffer, 0);
                if (n <= 0 || p.cutOnAnswer || !sendAll(p.client, buffer, static_cast<size_t>(n))) {
                    // The answer of the cut command is dropped with the connection.
                    p.close();
                    continue;
                }
            }
            if (p.cutOnAnswer && now > *p.cutOnAnswer) {
                p.close();
                continue;
            }
            if (!(clientEvents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = recv(p.client, buffer, sizeof buffer, 0);
            if (n <= 0) {
                p.close();
                continue;
            }
            p.fromClient.append(buffer, static_cast<size_t>(n));
            // Forward whole packets: 3 bytes of length, 1 of sequence number.
            while (!p.closed && p.fromClient.size() >= 4) {
                const auto* header = reinterpret_cast<const unsigned char*>(p.fromClient.data());
                const size_t size = 4 + (header[0] | header[1] << 8 | header[2] << 16);
                if (p.fromClient.size() < size)
                    break;
                bool cutBefore = false;
                if (header[3] == 0) {
                    std::lock_guard lock(mutex_);
                    ++commands_;
                    if (!cut_ && commands_ == cutAtCommand_) {
                        cut_ = true;
                        cutBefore = how_ == Cut::BeforeServer;
                        if (!cutBefore)
                            p.cutOnAnswer = now + std::chrono::milliseconds(500);
                    }
                }
                if (cutBefore || !sendAll(p.server, p.fromClient.data(), size)) {
                    p.close();
                    break;
                }
                p.fromClient.erase(0, size);
            }
        }
        bool everythingCut = false;
        {
            std::lock_guard lock(mutex_);
            everythingCut = cut_ && scope_ == Scope::Everything;
        }
        if (everythingCut)
            for (auto& p : pairs)
                if (!p->cutOnAnswer)
                    p->close();
        std::erase_if(pairs, [](const auto& p) { return p->closed; });

        if (fds[0].revents & POLLIN) {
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
    }
    for (auto& p : pairs)
        p->close();
}

} // namespace baza::test
