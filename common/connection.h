// One connection to the MySQL server: the settings' server, user and password,
// a database chosen by the program, and cp1251 as the connection's character set.
#pragma once

#include "connection_settings.h"

#include <string>

struct st_mysql;

namespace baza {

class Connection {
  public:
    Connection(std::string name, std::string database, SqlMode mode,
               ConnectionSettings settings = ConnectionSettings::fromEnvironment());
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const std::string& name() const { return name_; }
    const std::string& database() const { return database_; }
    bool isConnected() const { return mysql_ != nullptr; }
    // Changes whenever the connection is opened or switches database, so that
    // prepared statements know when to prepare again.
    unsigned generation() const { return generation_; }

    // Opens the connection; does nothing when it is open. Raises DbError with
    // the client's or server's message.
    void connect();
    // Makes `database` the current database of the connection, connecting first
    // when needed; every later statement that names no database works on it.
    void switchDatabase(const std::string& database);

    // The live handle, connecting first when needed.
    st_mysql* handle();

    // Runs a statement text (already in cp1251) on the text protocol and drops
    // any result.
    void executeRaw(const std::string& cp1251Text);

    // The error of the last call as DbError (message text only).
    [[noreturn]] void raiseLastError();

  private:
    void applySqlMode();

    std::string name_;
    std::string database_;
    SqlMode mode_;
    ConnectionSettings settings_;
    st_mysql* mysql_ = nullptr;
    unsigned generation_ = 0;
};

} // namespace baza
