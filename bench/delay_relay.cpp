// The scratch server behind a relay that holds each command back DELAY-MS, for
// the programs themselves (bench/window_answers): writes OPTION-FILE, which
// leads there (host 127.0.0.1 and the relay's port, the rest as the server's
// own, BAZA_TOOLS_CONFIG), prints "ready PORT" once it listens, and relays
// until it is told to end (SIGTERM or SIGINT); then prints "commands N", the
// commands relayed.
//
//   delay_relay DELAY-MS OPTION-FILE
#include "delayed_server.h"

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: delay_relay DELAY-MS OPTION-FILE\n");
        return 64;
    }
    try {
        // Blocked before the relay's thread starts, so that only sigwait sees them.
        sigset_t ending;
        sigemptyset(&ending);
        sigaddset(&ending, SIGTERM);
        sigaddset(&ending, SIGINT);
        pthread_sigmask(SIG_BLOCK, &ending, nullptr);
        const char* serverOptionFile = std::getenv("BAZA_TOOLS_CONFIG");
        if (!serverOptionFile)
            throw std::runtime_error("BAZA_TOOLS_CONFIG names no option file of the server");
        const auto delay = std::chrono::microseconds(static_cast<long>(std::stod(argv[1]) * 1000));
        DelayedServer server(delay, serverOptionFile, argv[2]);
        std::printf("ready %d\n", server.relay.port());
        std::fflush(stdout);
        int signal = 0;
        sigwait(&ending, &signal);
        std::printf("commands %d\n", server.relay.commands());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "delay_relay: %s\n", e.what());
        return 1;
    }
}
