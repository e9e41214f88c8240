// A TCP relay between the program and the scratch server that can cut the
// connection at the k-th command the clients send, either before the command
// reaches the server or after the server has answered it (the answer is then
// lost on its way back), and either that one connection or every connection
// with no new one let through. It counts MySQL packets: a client packet with
// sequence number 0 starts a command.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace baza::test {

class CuttingRelay {
  public:
    enum class Cut { BeforeServer, AfterAnswer };
    // What the cut closes: the connection that sent the command, or every
    // connection, refusing any later one (a lost server as the program sees it).
    enum class Scope { Connection, Everything };

    explicit CuttingRelay(int serverPort);
    ~CuttingRelay();
    CuttingRelay(const CuttingRelay&) = delete;
    CuttingRelay& operator=(const CuttingRelay&) = delete;

    int port() const { return port_; }
    // Commands relayed (or cut) so far, over all connections.
    int commands() const;
    // Cuts once, at the k-th command from now (1 = the next one).
    void cutAt(int k, Cut how, Scope scope = Scope::Connection);
    // Whether the cut asked for has happened.
    bool hasCut() const;

  private:
    struct Pair;
    void loop();

    int serverPort_;
    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    int commands_ = 0;
    int cutAtCommand_ = 0;
    Cut how_ = Cut::BeforeServer;
    Scope scope_ = Scope::Connection;
    bool cut_ = false;
    std::thread thread_;
};

} // namespace baza::test
