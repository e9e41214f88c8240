// The scratch server behind the tests' relay holding each command back by a
// delay, as a network with that round trip would, and an option file that
// leads there: the server's own without its host, port and socket.
#pragma once

#include <cutting_relay.h>
#include <test_db.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

struct DelayedServer {
    baza::test::CuttingRelay relay;
    std::string optionFile;

    DelayedServer(std::chrono::microseconds delay, const std::string& serverOptionFile,
                  std::string relayOptionFile)
        : relay(baza::test::scratchPort()), optionFile(std::move(relayOptionFile)) {
        relay.delayCommands(delay);
        std::ifstream in(serverOptionFile);
        std::ofstream out(optionFile);
        // It carries the password: the owner's alone, as the programs demand.
        std::filesystem::permissions(optionFile, std::filesystem::perms::owner_read |
                                                     std::filesystem::perms::owner_write);
        for (std::string line; std::getline(in, line);) {
            const std::string key = line.substr(0, line.find('='));
            if (key != "host" && key != "port" && key != "socket")
                out << line << "\n";
        }
        out << "host=127.0.0.1\nport=" << relay.port() << "\n";
    }
    ~DelayedServer() { std::remove(optionFile.c_str()); }
    DelayedServer(const DelayedServer&) = delete;
    DelayedServer& operator=(const DelayedServer&) = delete;
};
