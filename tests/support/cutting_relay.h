// A TCP relay between the program and the scratch server that can cut the
// connection at the k-th command the clients send: before the command reaches
// the server, after the server has answered it (the answer is then lost on its
// way back), or part-way through the answer (its first packets reach the
// client, the rest is lost); either that one connection or every connection
// with no new one let through. It reads MySQL packets: a client packet with
// sequence number 0 starts a command, and what the server sends until the next
// command is that command's answer.
//
// Only commands that await an answer are counted (and can be cut); those that
// need none (closing a prepared statement, quitting) are passed on uncounted.
// So once a client has its answer, the relay has counted that command, every
// one before it and the packets of their answers: the counts never depend on
// how fast the relay's thread runs.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace baza::test {

class CuttingRelay {
  public:
    enum class Cut {
        BeforeServer, // the command never reaches the server
        AfterAnswer,  // the server runs it; none of its answer comes back
        InAnswer,     // the first `answerPackets` packets of its answer come back
    };
    // What the cut closes: the connection that sent the command, or every
    // connection, refusing any later one (a lost server as the program sees it).
    enum class Scope { Connection, Everything };

    explicit CuttingRelay(int serverPort);
    ~CuttingRelay();
    CuttingRelay(const CuttingRelay&) = delete;
    CuttingRelay& operator=(const CuttingRelay&) = delete;

    int port() const { return port_; }
    // Commands that await an answer, relayed (or cut) so far, over all connections.
    int commands() const;
    // The packets of the answer to the command counted `command`-th (1-based),
    // as far as they have come back so far.
    int answerPackets(int command) const;
    // Cuts once, at the k-th command from now (1 = the next one). For InAnswer,
    // `answerPackets` (at least 1, fewer than the whole answer) reach the client.
    void cutAt(int k, Cut how, Scope scope = Scope::Connection, int answerPackets = 0);
    // Whether the command of the cut asked for was reached.
    bool hasCut() const;
    // Holds every command back for `delay` before it goes on to the server, as
    // a network with that round trip would (for benchmarks; 0 by default).
    void delayCommands(std::chrono::microseconds delay);

    // After the program exited: waits until the relay has read every
    // connection it accepted to its end (the client closed it, or the cut
    // did), so that nothing the program sent is still on its way. Raises
    // std::runtime_error when that takes longer than `limit`.
    void waitUntilClientsClosed(std::chrono::milliseconds limit = std::chrono::seconds(60));

  private:
    struct Pair;
    using Pairs = std::vector<std::unique_ptr<Pair>>;
    using TimePoint = std::chrono::steady_clock::time_point;
    // What the count of a command decided: whether it is cut before it
    // reaches the server, and how long it is held back.
    struct Counted {
        bool cutBefore = false;
        std::chrono::microseconds delay{0};
    };

    // The relay's thread: passes of polling every socket until the relay stops.
    void loop();
    bool stopping() const;
    // Moves whatever the server and the client of a connection sent on.
    void relay(Pair& p, short clientEvents, short serverEvents, TimePoint now);
    // The server's side: the answer's whole packets go on to the client,
    // counted, until the cut of an answer stops them.
    void forwardAnswer(Pair& p);
    // The client's side: whole packets go on to the server, each command
    // counted and perhaps cut.
    void forwardCommands(Pair& p, TimePoint now);
    Counted countCommand(Pair& p, TimePoint now);
    // After a cut of every connection: closes them all but the one whose
    // answer is still passing.
    bool cutEverything(Pairs& pairs);
    // Takes a waiting connection and opens its way to the server, unless
    // every connection is cut.
    void acceptConnection(Pairs& pairs, bool everythingCut);
    // What the pass leaves for the waiting callers to see.
    void endPass(const Pairs& pairs, bool waiting);

    int serverPort_;
    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    bool stop_ = false;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int commands_ = 0;
    std::vector<int> answerPackets_;
    int cutAtCommand_ = 0;
    Cut how_ = Cut::BeforeServer;
    Scope scope_ = Scope::Connection;
    int cutAnswerPackets_ = 0;
    std::chrono::microseconds delay_{0};
    bool cut_ = false;
    int openConnections_ = 0;
    // Passes of the loop that found no connection open and none waiting.
    unsigned long idlePasses_ = 0;
    std::thread thread_;
};

} // namespace baza::test
