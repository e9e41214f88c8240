// One connection to the MySQL server: the settings' server, user and password,
// a database chosen by the program, and cp1251 as the connection's character set.
#pragma once

#include <baza_data/connection_settings.h>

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
    bool isConnected() const { return mysql_ != nullptr && !lost_; }
    // Changes whenever the connection is opened or switches database, so that
    // prepared statements know when to prepare again.
    unsigned generation() const { return generation_; }

    // Opens the connection; does nothing when it is open. Raises DbError with
    // the client's or server's error number and its text (see
    // classicClientText), followed by where settings were looked for when a
    // start found no settings file.
    void connect();

    // Whether a connection found lost opens anew on the next call that needs
    // the server (off by default: the old handle then answers "MySQL server
    // has gone away" from then on).
    void setReconnects(bool reconnects) { reconnects_ = reconnects; }
    // The last call found the connection lost; the next call connects again.
    bool isLost() const { return lost_; }
    // Before an action that needs the server: a connection that was lost, or
    // that a ping finds lost now (a server restarted since the last action),
    // connects again, once. Without reconnects, the failed ping's error is
    // raised. A connection never opened is left to the first statement.
    void reconnectIfLost();
    // Makes `database` the current database of the connection, connecting first
    // when needed; every later statement that names no database works on it.
    void switchDatabase(const std::string& database);

    // Bounds every wait of this connection's sessions for a lock (metadata,
    // table or row) to `seconds`, now and after every reconnect; 0 leaves the
    // server's setting.
    void setLockWaitTimeout(int seconds);

    // The live handle, connecting first when needed.
    st_mysql* handle();

    // Runs a statement text (already in cp1251) on the text protocol and drops
    // any result.
    void executeRaw(const std::string& cp1251Text);

    // The error of the last call as DbError: its number, and its text as
    // classicClientText gives it (no number or SQL state written into it).
    [[noreturn]] void raiseLastError();
    // An error of this connection's handle or of one of its statements, with
    // its text (cp1251, as the client gives it) read as raiseLastError does; a
    // lost connection is remembered when the connection reconnects.
    [[noreturn]] void raiseError(unsigned code, const std::string& text);

  private:
    void applySqlMode();
    void applySessionSettings();

    std::string name_;
    std::string database_;
    SqlMode mode_;
    ConnectionSettings settings_;
    st_mysql* mysql_ = nullptr;
    unsigned generation_ = 0;
    bool reconnects_ = false;
    bool lost_ = false;
    int lockWaitTimeout_ = 0;
};

} // namespace baza
