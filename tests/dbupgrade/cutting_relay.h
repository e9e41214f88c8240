// A TCP relay between the program under test and the scratch server that
// counts the commands the clients send (every client packet that starts a
// command has sequence number 0) and, at the command it is told, closes both
// ends of every connection before that command reaches the server.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace dbupgrade::test {

class CuttingRelay {
  public:
    // `cutAt`: the 1-based command before which the relay cuts; 0 never cuts.
    CuttingRelay(int serverPort, int cutAt) : serverPort_(serverPort), cutAt_(cutAt) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(listener_, 8) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("relay: cannot listen");
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { loop(); });
    }
    ~CuttingRelay() {
        stop_ = true;
        thread_.join();
        closeAll();
        close(listener_);
    }
    CuttingRelay(const CuttingRelay&) = delete;
    CuttingRelay& operator=(const CuttingRelay&) = delete;

    int port() const { return port_; }
    // Commands forwarded so far (the cut one not counted).
    int commands() const { return forwarded_; }
    bool hasCut() const { return cut_; }

  private:
    struct Pair {
        int client;
        int server;
        std::string pending; // client bytes not yet a whole packet
    };

    void loop() {
        while (!stop_) {
            std::vector<pollfd> fds = {{listener_, POLLIN, 0}};
            for (const Pair& p : pairs_) {
                fds.push_back({p.client, POLLIN, 0});
                fds.push_back({p.server, POLLIN, 0});
            }
            if (poll(fds.data(), fds.size(), 20) <= 0)
                continue;
            const size_t polled = pairs_.size();
            if (fds[0].revents & POLLIN)
                accept();
            for (size_t i = 0; i < polled; ++i) {
                const short fromClient = fds[1 + 2 * i].revents;
                const short fromServer = fds[2 + 2 * i].revents;
                if ((fromClient && !clientToServer(pairs_[i])) ||
                    (fromServer && !serverToClient(pairs_[i]))) {
                    if (cut_) {
                        closeAll();
                        break;
                    }
                    close(pairs_[i].client);
                    close(pairs_[i].server);
                    pairs_.erase(pairs_.begin() + static_cast<long>(i));
                    break;
                }
            }
        }
    }

    void accept() {
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0)
            return;
        const int server = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(serverPort_));
        if (cut_ || server < 0 ||
            connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(client);
            if (server >= 0)
                close(server);
            return;
        }
        // Each packet goes on at once, as the client and the server send theirs.
        const int on = 1;
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        pairs_.push_back({client, server, {}});
    }

    // False when the pair is to be closed.
    bool clientToServer(Pair& p) {
        char buffer[65536];
        const ssize_t n = read(p.client, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        p.pending.append(buffer, static_cast<size_t>(n));
        while (p.pending.size() >= 4) {
            const auto* b = reinterpret_cast<const unsigned char*>(p.pending.data());
            const size_t length = b[0] | (b[1] << 8) | (b[2] << 16);
            if (p.pending.size() < 4 + length)
                break;
            if (b[3] == 0) {
                if (cutAt_ > 0 && forwarded_ + 1 == cutAt_) {
                    cut_ = true;
                    return false;
                }
                ++forwarded_;
            }
            if (!writeAll(p.server, p.pending.data(), 4 + length))
                return false;
            p.pending.erase(0, 4 + length);
        }
        return true;
    }

    bool serverToClient(Pair& p) {
        char buffer[65536];
        const ssize_t n = read(p.server, buffer, sizeof buffer);
        return n > 0 && writeAll(p.client, buffer, static_cast<size_t>(n));
    }

    static bool writeAll(int fd, const char* data, size_t size) {
        while (size > 0) {
            // No SIGPIPE when the other end has gone.
            const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            data += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }

    void closeAll() {
        for (const Pair& p : pairs_) {
            close(p.client);
            close(p.server);
        }
        pairs_.clear();
    }

    int serverPort_;
    int cutAt_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> cut_{false};
    std::atomic<int> forwarded_{0};
    std::vector<Pair> pairs_;
    std::thread thread_;
};

} // namespace dbupgrade::test
