/*
 * Reads the server's process list and turns its rows into ServerSession values, then into lines
 * for an operator. Both lookups share kSessionColumns and add their own conditions, and
 * sessionOf() reads each row by position. The wording is made in describedSession() alone; the
 * other functions that give text build on it.
 */
#include <baza_data/server_sessions.h>

#include <baza_data/account_rights.h>
#include <baza_data/shown_text.h>
#include <baza_data/statement.h>

#include <algorithm>

namespace baza {

namespace {

// The order of the columns is a contract with sessionOf(), which reads them as 0 to 6: a column
// added or moved here must be moved there too.
const std::vector<std::string> kSessionColumns = {
    // Never the statement's text: another workstation's statement may carry a
    // person's password or other personal data.
    "SELECT id, user, host, db, command, state, time",
    "FROM information_schema.processlist",
};

// NULL becomes empty, as for the database of a session that has chosen none.
std::string text(const Value& value) {
    return value.value_or(std::string());
}

ServerSession sessionOf(const std::vector<Value>& row) {
    ServerSession s;
    s.id = std::stoull(text(row.at(0)));
    s.user = text(row.at(1));
    s.host = text(row.at(2));
    s.database = text(row.at(3));
    s.command = text(row.at(4));
    s.state = text(row.at(5));
    // NULL is tested first because std::stoll throws on an empty text.
    s.seconds = row.at(6) ? std::stoll(*row.at(6)) : 0;
    return s;
}

} // namespace

unsigned long long connectionId(Connection& connection) {
    Statement query(connection, "qryConnectionId", {"SELECT CONNECTION_ID()"});
    ResultSet result;
    query.run(result);
    return std::stoull(text(result.rows.at(0).at(0)));
}

// Empty both when the session has ended and when the account may not see it; the two cannot be
// told apart here.
std::optional<ServerSession> serverSession(Connection& connection, unsigned long long id) {
    std::vector<std::string> lines = kSessionColumns;
    lines.push_back("WHERE id=:id");
    Statement query(connection, "qrySession", lines);
    query.setParam(0, std::to_string(id));
    ResultSet result;
    query.run(result);
    if (result.rows.empty())
        return std::nullopt;
    return sessionOf(result.rows.front());
}

std::vector<ServerSession> sessionsOnDatabases(Connection& connection,
                                               const std::vector<std::string>& databases,
                                               const std::vector<unsigned long long>& alsoExclude) {
    // An empty list would give "IN ()", which the server rejects as a syntax error.
    if (databases.empty())
        return {};
    // One placeholder per name; the names travel as parameters.
    std::string placeholders;
    // Two databases give ":db0, :db1"; the loop after the query is built binds them by the same
    // index.
    for (size_t i = 0; i < databases.size(); ++i)
        placeholders += (i ? ", :db" : ":db") + std::to_string(i);
    std::vector<std::string> lines = kSessionColumns;
    // Sessions without a database drop out here, as NULL matches no name in the list.
    lines.push_back("WHERE id<>CONNECTION_ID() AND db IN (" + placeholders + ")");
    lines.push_back("ORDER BY id");
    Statement query(connection, "qrySessionsOnDatabases", lines);
    for (size_t i = 0; i < databases.size(); ++i)
        query.setParam(i, databases[i]);
    ResultSet result;
    query.run(result);
    std::vector<ServerSession> sessions;
    for (const auto& row : result.rows) {
        ServerSession s = sessionOf(row);
        if (std::find(alsoExclude.begin(), alsoExclude.end(), s.id) == alsoExclude.end())
            sessions.push_back(std::move(s));
    }
    return sessions;
}

// When this is false, an empty list from sessionsOnDatabases() does not prove that nobody else is
// at work.
bool seesEverySession(Connection& connection) {
    return hasGlobalPrivilege(connection, "PROCESS");
}

std::string describe(const ServerSession& session) {
    return describedSession(session).shown();
}

OwnText describedSession(const ServerSession& session) {
    std::string command = session.command;
    // "Query" in state "Locked" becomes "Query (Locked)"; without a state no empty brackets are
    // left.
    if (!session.state.empty())
        command += " (" + session.state + ")";
    OwnText line = session.database.empty()
                       ? translate("baza", "user '%1' from '%2', no database, %3 for %4 s")
                             .arg(session.user)
                             .arg(session.host)
                             .arg(command)
                             .arg(session.seconds)
                       : translate("baza", "user '%1' from '%2', database %3, %4 for %5 s")
                             .arg(session.user)
                             .arg(session.host)
                             .arg(session.database)
                             .arg(command)
                             .arg(session.seconds);
    return line;
}

OwnText shownSession(const ServerSession& session) {
    const OwnText line = describedSession(session);
    // Both wordings are escaped, each as a whole line, so a newline in a value that another
    // session reports cannot split the line in two.
    return OwnText(shownText(line.english()), shownText(line.shown()));
}

OwnText sessionLines(const std::vector<ServerSession>& sessions) {
    OwnText text;
    // The line's own "\n" is added after the escaping, which would otherwise write it as \xNN.
    for (const ServerSession& session : sessions)
        text += OwnText("  ") + shownSession(session) + "\n";
    return text;
}

} // namespace baza
