// Setup and inspection of the scratch server for tests: a connection of its
// own (utf8mb4, so that what the tests write and read is plain UTF-8), fixture
// loading, and throwaway databases.
#pragma once

#include <baza_data/connection_settings.h>
#include <baza_data/value.h>

#include <string>
#include <vector>

struct st_mysql;

namespace baza::test {

// The settings the scratch server wrote (BAZA_TOOLS_CONFIG must be set).
ConnectionSettings scratchSettings();

class AdminDb {
  public:
    AdminDb();
    ~AdminDb();
    AdminDb(const AdminDb&) = delete;
    AdminDb& operator=(const AdminDb&) = delete;

    void exec(const std::string& sql);
    // All rows of a query, values as UTF-8 text or NULL.
    std::vector<std::vector<Value>> rows(const std::string& sql);
    // The first column of the first row; NULL when there is no row.
    Value scalar(const std::string& sql);
    // Whether a session other than `except` waits for a table lock.
    bool someoneWaitsForATable(unsigned long long except);
    // Waits (up to 30 s) until session `id` has finished its statement and is
    // idle ("Sleep"): a client has its answer a moment before the server's
    // thread says so, longer on a loaded machine. Raises std::runtime_error
    // when it does not.
    void waitUntilIdle(unsigned long long id);
    // Runs a file of statements, each ending with ";" at the end of a line.
    void loadFile(const std::string& path, const std::string& database);

    void recreateDatabase(const std::string& name);
    void dropDatabase(const std::string& name);
    // The pre-release installation in `database`.
    void loadPreRelease(const std::string& database);
    // `test` with its version table as the previous release left it.
    void loadVersionTable();

  private:
    st_mysql* mysql_;
};

// The TCP port of the scratch server, from its option file.
int scratchPort();

// Settings for another account on the scratch server: the scratch server's
// option file with its user and password replaced, written to a private file.
// Closes the client's side of `connection`'s socket, as a broken network
// would: the client reads a lost connection, while the server goes on with
// whatever the session was running until it writes its answer.
void breakClientSide(struct st_mysql* connection);

ConnectionSettings accountSettings(const std::string& user, const std::string& password);

std::string fixturePath(const std::string& name);
// A path in the scratch server's own directory (readable by its owner only and
// removed with the server), for option files that carry its password.
std::string privatePath(const std::string& name);
std::string sourcePath(const std::string& relative);

// Runs scripts/scratch-db with `command` (for tests that stop or kill the server).
void scratchServer(const std::string& command);
// The pid of the running scratch server.
long scratchServerPid();

} // namespace baza::test
