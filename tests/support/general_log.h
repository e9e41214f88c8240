// The scratch server's general query log, kept in the table mysql.general_log
// while one object lives, to see which statements the programs' sessions sent.
#pragma once

#include "test_db.h"

#include <string>
#include <vector>

namespace baza::test {

// Whether a statement can change something: any but SELECT, SET and SHOW.
bool changesSomething(const std::string& statement);

class GeneralLog {
  public:
    // Empties the log and starts it. `admin` runs the log and reads it; its
    // own statements are left out of what the log shows.
    explicit GeneralLog(AdminDb& admin);
    // Stops the log.
    ~GeneralLog();
    GeneralLog(const GeneralLog&) = delete;
    GeneralLog& operator=(const GeneralLog&) = delete;

    // Stops logging; what was logged stays to be read.
    void stop();

    struct Session {
        unsigned long long id = 0;
        bool connected = false; // it connected while the log ran
        std::string database;   // the one it connected on, when it did
        std::vector<std::string> statements;
    };
    // The sessions that sent something or connected, in the order they first
    // did. Their statements are the texts run (queries, and prepared
    // statements as executed with their values), bytes as the server got them.
    std::vector<Session> sessions();

    // The statements of every session, in the order they were logged.
    std::vector<std::string> statements();
    // Those of session `id`.
    std::vector<std::string> statementsOf(unsigned long long id);
    // Those that can change something.
    std::vector<std::string> changes();

  private:
    struct Entry {
        unsigned long long thread;
        std::string command;
        std::string argument;
    };
    std::vector<Entry> entries();

    AdminDb& admin_;
    std::string ownId_;
    bool running_ = false;
};

} // namespace baza::test
