/*
 * Takes, looks up and gives back a named lock of the server, each by a one-value query through
 * scalar(), with held_ remembering whether this object took it. The lock belongs to the server
 * session.
 */
#include <baza_data/server_lock.h>

#include <baza_data/db_error.h>
#include <baza_data/statement.h>

#include <utility>

namespace baza {

namespace {

Value scalar(Connection& connection, const std::string& name, const std::string& line,
             const std::string& lockName) {
    Statement query(connection, name, {line});
    query.setParam(0, lockName);
    ResultSet result;
    query.run(result);
    return result.rows.at(0).at(0);
}

} // namespace

ServerLock::ServerLock(Connection& connection, std::string name)
    : connection_(connection), name_(std::move(name)) {}

bool ServerLock::tryAcquire() {
    // Newer servers count repeated GET_LOCK calls of one session; asking once keeps a single
    // release() enough.
    if (held_)
        return true;
    const Value got = scalar(connection_, "qryGetLock", "SELECT GET_LOCK(:name, 0)", name_);
    // NULL: the server could not take it (out of memory, killed).
    if (!got)
        throw DbError(translate("baza", "The server could not take the lock %1").arg(name_));
    held_ = *got == "1";
    return held_;
}

std::optional<ServerSession> ServerLock::holder() {
    const Value id = scalar(connection_, "qryLockHolder", "SELECT IS_USED_LOCK(:name)", name_);
    if (!id)
        return std::nullopt;
    // Empty too when the holder has gone between the two queries.
    return serverSession(connection_, std::stoull(*id));
}

void ServerLock::release() {
    if (!held_)
        return;
    // Cleared first, so that a query that throws is not repeated by a second release().
    held_ = false;
    scalar(connection_, "qryReleaseLock", "SELECT RELEASE_LOCK(:name)", name_);
}

} // namespace baza
