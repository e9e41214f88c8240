// A database as data, to compare two states of it: every table's CREATE
// statement, every view's definition, and every table's rows in a fixed order.
#pragma once

#include <test_db.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace dbupgrade::test {

using Rows = std::vector<std::vector<baza::Value>>;
using Dump = std::map<std::string, Rows>;

inline Dump dump(baza::test::AdminDb& admin, const std::string& db,
                 const std::set<std::string>& leftOut = {"Norma"}) {
    Dump out;
    for (auto& row :
         admin.rows("SELECT table_name, table_type FROM information_schema.tables WHERE "
                    "table_schema='" +
                    db + "' ORDER BY table_name")) {
        const std::string table = *row[0];
        if (leftOut.count(table))
            continue;
        const std::string qualified = "`" + db + "`.`" + table + "`";
        if (*row[1] == "VIEW") {
            // The definition without its definer, which names the account that made it.
            out["view " + table] = admin.rows(
                "SELECT view_definition, check_option, is_updatable, security_type, algorithm "
                "FROM information_schema.views WHERE table_schema='" +
                db + "' AND table_name='" + table + "'");
            continue;
        }
        out["create " + table] = admin.rows("SHOW CREATE TABLE " + qualified);
        const auto columns =
            admin.scalar("SELECT COUNT(*) FROM information_schema.columns WHERE table_schema='" +
                         db + "' AND table_name='" + table + "'");
        std::string order;
        for (int i = 1; i <= std::stoi(*columns); ++i)
            order += (i > 1 ? "," : "") + std::to_string(i);
        out["rows " + table] = admin.rows("SELECT * FROM " + qualified + " ORDER BY " + order);
    }
    return out;
}

// The databases of an installation: `baza`, `baza1` when present, and `test`.
inline Dump dumpInstallation(baza::test::AdminDb& admin) {
    Dump all;
    for (const char* db : {"baza", "baza1", "test"})
        for (auto& [key, rows] : dump(admin, db))
            all[std::string(db) + ": " + key] = std::move(rows);
    return all;
}

// The keys on which two dumps differ, for a readable failure.
inline std::vector<std::string> differences(const Dump& a, const Dump& b) {
    std::vector<std::string> keys;
    for (const auto& [key, rows] : a)
        if (!b.count(key) || b.at(key) != rows)
            keys.push_back(key);
    for (const auto& [key, rows] : b)
        if (!a.count(key))
            keys.push_back(key);
    return keys;
}

} // namespace dbupgrade::test
