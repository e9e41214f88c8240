#include "fake_sign_in_server.h"

#include <stdexcept>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#define poll WSAPoll
#define close closesocket
using socklen_t = int;
constexpr int kNoSignal = 0;
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
constexpr int kNoSignal = MSG_NOSIGNAL;
#endif

namespace baza::test {
namespace {

std::string packet(const std::string& payload, unsigned char sequence) {
    std::string out;
    out += static_cast<char>(payload.size() & 0xff);
    out += static_cast<char>((payload.size() >> 8) & 0xff);
    out += static_cast<char>((payload.size() >> 16) & 0xff);
    out += static_cast<char>(sequence);
    return out + payload;
}

std::string handshake(const std::string& plugin) {
    // Protocol 41, secure connection, plugin auth, connect with database; no TLS.
    const unsigned capabilities = 0x1 | 0x8 | 0x200 | 0x2000 | 0x8000 | 0x80000;
    std::string p;
    p += '\x0a';
    p += std::string("10.11.0-fake") + '\0';
    p += std::string("\x01\x00\x00\x00", 4); // connection id
    p += "abcdefgh";                         // scramble, first part
    p += '\0';
    p += static_cast<char>(capabilities & 0xff);
    p += static_cast<char>((capabilities >> 8) & 0xff);
    p += '\x21';                     // utf8_general_ci
    p += std::string("\x02\x00", 2); // status: autocommit
    p += static_cast<char>((capabilities >> 16) & 0xff);
    p += static_cast<char>((capabilities >> 24) & 0xff);
    p += '\x15'; // scramble length 21
    p += std::string(10, '\0');
    p += "ijklmnopqrst"; // scramble, second part
    p += '\0';
    p += plugin + '\0';
    return p;
}

void sendAll(int fd, const std::string& data) {
    size_t at = 0;
    while (at < data.size()) {
        const ssize_t n =
            ::send(fd, data.data() + at, static_cast<int>(data.size() - at), kNoSignal);
        if (n <= 0)
            return;
        at += static_cast<size_t>(n);
    }
}

} // namespace

FakeSignInServer::FakeSignInServer(std::string greeting, std::string switchTo)
    : greeting_(std::move(greeting)), switchTo_(std::move(switchTo)) {
#ifdef _WIN32
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
#endif
    listener_ = static_cast<int>(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("fake server: no loopback port");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

FakeSignInServer::~FakeSignInServer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
}

std::string FakeSignInServer::received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

void FakeSignInServer::serve() {
    while (!stop_) {
        pollfd waiting{static_cast<decltype(pollfd::fd)>(listener_), POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        const int client = static_cast<int>(::accept(listener_, nullptr, nullptr));
        if (client < 0)
            continue;
        greeted_ = true;
        sendAll(client, packet(handshake(greeting_), 0));
        bool switched = false;
        while (!stop_) {
            pollfd reading{static_cast<decltype(pollfd::fd)>(client), POLLIN, 0};
            const int ready = ::poll(&reading, 1, 50);
            if (ready == 0)
                continue;
            char buffer[4096];
            const int n =
                ready < 0 ? -1 : static_cast<int>(::recv(client, buffer, sizeof buffer, 0));
            if (n <= 0)
                break;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                received_.append(buffer, static_cast<size_t>(n));
            }
            // After the client's first answer: ask for another plugin, once;
            // after its last, refuse it, so that it never waits for more.
            if (!switchTo_.empty() && !switched) {
                switched = true;
                sendAll(client,
                        packet("\xfe" + switchTo_ + '\0' + "abcdefghijklmnopqrst" + '\0', 2));
                continue;
            }
            sendAll(client, packet(std::string("\xff\x15\x04#28000", 9) + "Access denied",
                                   switched ? 4 : 2));
            break;
        }
        ::close(client);
    }
}

} // namespace baza::test
