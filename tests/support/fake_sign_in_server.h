// A server on loopback that greets a client as MySQL does and then asks for a
// sign-in plugin of its choosing, keeping every byte the client sends, so that
// a test can tell whether the password reached it.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace baza::test {

class FakeSignInServer {
  public:
    // `greeting` is the plugin named in the greeting; a non-empty `switchTo`
    // asks for that plugin after the client's first answer.
    FakeSignInServer(std::string greeting, std::string switchTo = {});
    ~FakeSignInServer();
    FakeSignInServer(const FakeSignInServer&) = delete;
    FakeSignInServer& operator=(const FakeSignInServer&) = delete;

    int port() const { return port_; }
    // Everything received from clients so far.
    std::string received();
    // Whether a client connected.
    bool greeted() const { return greeted_; }

  private:
    void serve();

    std::string greeting_, switchTo_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> greeted_{false};
    std::mutex mutex_;
    std::string received_;
    std::thread thread_;
};

} // namespace baza::test
