// The settling of writes in flight: a change sent when the connection was
// lost may or may not be on the server; what the table holds once the lost
// session has ended decides what is left to write.
#include <baza_data/query.h>

#include <baza_data/connection.h>
#include <baza_data/db_error.h>
#include <baza_data/io_wait.h>
#include <baza_data/server_sessions.h>
#include <baza_data/text_codec.h>

#include <mysql.h>

namespace baza {

bool Query::lostSessionEnded(unsigned long session) {
    if (session == 0)
        return true;
    Connection& connection = statement_.connection();
    // An id of a server started since may belong to someone else's session:
    // only a session of this account counts.
    const std::optional<ServerSession> self = serverSession(connection, connectionId(connection));
    const auto deadline = std::chrono::steady_clock::now() + lostSessionWait_;
    for (;;) {
        const std::optional<ServerSession> lost = serverSession(connection, session);
        if (!lost || lost->command == "Sleep" || (self && lost->user != self->user))
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // A pause through the waiter, so that a window keeps answering.
        ioWaiter().wait(static_cast<std::intptr_t>(mysql_get_socket(connection.handle())),
                        IoWaiter::Timeout, 50);
    }
}

std::optional<unsigned long long> Query::autoIncrementCounter() {
    const FieldInfo* field = nullptr;
    for (const FieldInfo& f : fields_)
        if (!f.table.empty()) {
            field = &f;
            break;
        }
    if (!field)
        return std::nullopt;
    const auto found =
        select("SELECT AUTO_INCREMENT FROM information_schema.TABLES WHERE "
               "TABLE_SCHEMA=COALESCE(NULLIF(?,''),DATABASE()) AND TABLE_NAME=?",
               {utf8ToCp1251(field->database, name()), utf8ToCp1251(field->table, name())});
    if (found.empty() || !found.front().at(0))
        return std::nullopt;
    return std::stoull(*found.front().at(0));
}

void Query::settleClaimedInsert(Row& row, int key) {
    const InFlight sent = *row.inFlight;
    const Value& claimed = sent.values[key];
    const std::string table = utf8ToCp1251(tableName(), name());
    // Written when the row of the claimed key holds the values sent, and the
    // columns' defaults where none was sent.
    std::string where = " WHERE " + cp1251Column(key) + "=?";
    std::vector<Value> params = {claimed};
    for (int i : writableFields()) {
        if (i == key)
            continue;
        where += " AND BINARY " + cp1251Column(i) + "<=>";
        if (!sent.values[i]) {
            where += "DEFAULT(" + cp1251Column(i) + ")";
            continue;
        }
        where += "?";
        params.push_back(cp1251Param(i, sent.values[i]));
    }
    if (!select("SELECT 1 FROM " + table + where, params).empty()) {
        // On the server now: what is left is an update or a delete.
        row.original = sent.values;
        row.values[key] = claimed;
        row.claimed.reset();
        if (row.change == Change::Insert)
            row.change = Change::Update;
        row.inFlight.reset();
        return;
    }
    const std::string message =
        name() + ": " +
        translate("baza", "Whether the new record was written cannot be told").shown();
    if (keyHeld(key, claimed))
        throw UncertainWriteError(message, UncertainWriteError::Reason::KeyTaken, *claimed);
    const std::optional<unsigned long long> counter = autoIncrementCounter();
    if (counter && *counter > std::stoull(*claimed))
        throw UncertainWriteError(message, UncertainWriteError::Reason::KeyGone, *claimed);
    // Never written, and never will be: it is sent again with the same key.
    row.claimed = claimed;
    if (row.change == Change::Delete)
        row.change = Change::None;
    row.inFlight.reset();
}

void Query::settleInFlight(Row& row) {
    const InFlight sent = *row.inFlight;
    const int key = claimingKey();
    // Until the lost session has ended, what it was writing may still land.
    if (!lostSessionEnded(sent.session))
        throw UncertainWriteError(
            name() + ": " +
                translate("baza", "Whether the record was written cannot be told yet").shown(),
            UncertainWriteError::Reason::StillRunning,
            key >= 0 && sent.change == Change::Insert ? sent.values[key].value_or("") : "");
    if (sent.change == Change::Insert && key >= 0 && sent.values[key] && !sent.original[key]) {
        settleClaimedInsert(row, key);
        return;
    }
    const std::string table = utf8ToCp1251(tableName(), name());
    std::vector<Value> params;
    switch (sent.change) {
    case Change::Insert: {
        // Written when a row holds exactly the values sent.
        std::string where, keys;
        for (int i : writableFields()) {
            if (fields_[i].primaryKey)
                keys += (keys.empty() ? "" : ",") + cp1251Column(i);
            if (!sent.values[i])
                continue;
            where += where.empty() ? " WHERE " : " AND ";
            where += "BINARY " + cp1251Column(i) + "<=>?";
            params.push_back(cp1251Param(i, sent.values[i]));
        }
        const auto found =
            select("SELECT " + (keys.empty() ? std::string("1") : keys) + " FROM " + table + where,
                   params);
        if (found.empty()) {
            if (row.change == Change::Delete)
                row.change = Change::None;
            break;
        }
        // The row is on the server now: what is left is an update or a delete.
        row.original = sent.values;
        size_t column = 0;
        for (int i : writableFields())
            if (fields_[i].primaryKey) {
                if (!row.original[i])
                    row.original[i] = row.values[i] = found.back().at(column);
                ++column;
            }
        if (row.change == Change::Insert)
            row.change = Change::Update;
        break;
    }
    case Change::Update: {
        // Written when the row shows the values sent in the columns changed.
        std::vector<int> changed;
        for (int i : writableFields())
            if (sent.values[i] != sent.original[i])
                changed.push_back(i);
        const std::string where = whereRow(sent.values, changed, params);
        if (!select("SELECT 1 FROM " + table + where + " LIMIT 1", params).empty())
            row.original = sent.values;
        break;
    }
    case Change::Delete:
        if (!rowExists(sent.original))
            row.change = Change::None;
        break;
    case Change::None:
        break;
    }
    row.inFlight.reset();
}

} // namespace baza
