// Other sessions on the server, as its process list shows them: who holds a
// lock, who still works on a database that a program is about to change.
#pragma once

#include <baza_data/own_text.h>

#include <optional>
#include <string>
#include <vector>

namespace baza {

class Connection;

struct ServerSession {
    unsigned long long id = 0;
    std::string user;
    std::string host;     // the client's host, with its port when over TCP
    std::string database; // empty when the session has none
    std::string command;  // "Query", "Sleep", ...
    std::string state;
    long long seconds = 0; // in its current command
};

// This connection's id on the server.
unsigned long long connectionId(Connection& connection);

// The session with `id`, when the account may see it.
std::optional<ServerSession> serverSession(Connection& connection, unsigned long long id);

// The sessions whose current database is one of `databases`, this connection
// and the ids in `alsoExclude` (a program's other connections) aside. An account
// without the PROCESS privilege sees only its own sessions.
std::vector<ServerSession>
sessionsOnDatabases(Connection& connection, const std::vector<std::string>& databases,
                    const std::vector<unsigned long long>& alsoExclude = {});

// Whether the account sees every session of the server (PROCESS privilege).
bool seesEverySession(Connection& connection);

// One line for an operator: "user 'op' from 'ws1:50312', database baza, Query
// (Locked) for 12 s". The statement's text is never read.
std::string describe(const ServerSession& session);
// The same line, in English too.
OwnText describedSession(const ServerSession& session);

// A session's line as describedSession() says it, escaped as shownText() does.
OwnText shownSession(const ServerSession& session);

// The sessions one line each, indented by two spaces, each ending with "\n".
OwnText sessionLines(const std::vector<ServerSession>& sessions);

} // namespace baza
