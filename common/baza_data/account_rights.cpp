/*
 * Checks, before a program starts its work, that its database account has the rights it needs, and
 * otherwise throws a DbError naming the missing privilege and the GRANT that gives it. One check
 * looks the privilege up in information_schema, the other tries the operation itself. Both name
 * the account in the quoted form that currentAccount builds.
 */
#include <baza_data/account_rights.h>

#include <baza_data/db_error.h>
#include <baza_data/statement.h>

namespace baza {

// CURRENT_USER() gives the account the server checks privileges against, which can differ from the
// login name. The result is quoted as information_schema and GRANT write it: 'op'@'localhost'.
std::string currentAccount(Connection& connection) {
    Statement query(connection, "qryCurrentUser", {"SELECT CURRENT_USER()"});
    ResultSet result;
    query.run(result);
    const std::string account = result.rows.at(0).at(0).value_or(std::string());
    // "op@localhost"; the host part holds no "@", the user name may.
    const size_t at = account.rfind('@');
    // Splitting at the last "@" turns "a@b@localhost" into 'a@b'@'localhost'.
    if (at == std::string::npos)
        return "'" + account + "'";
    return "'" + account.substr(0, at) + "'@'" + account.substr(at + 1) + "'";
}

bool hasGlobalPrivilege(Connection& connection, const std::string& privilege) {
    // The table lists the account's own global privileges (GRANT ... ON *.*),
    // and every account's to one that may read the grant tables.
    Statement query(connection, "qryGlobalPrivilege",
                    {"SELECT privilege_type", "FROM information_schema.user_privileges",
                     "WHERE grantee=:grantee AND privilege_type=:privilege"});
    // Parameters go by position: 0 is :grantee, 1 is :privilege.
    query.setParam(0, currentAccount(connection));
    query.setParam(1, privilege);
    ResultSet result;
    query.run(result);
    return !result.rows.empty();
}

void requireSeesEveryDatabase(Connection& connection) {
    if (hasGlobalPrivilege(connection, "SHOW DATABASES"))
        return;
    const std::string account = currentAccount(connection);
    throw DbError(translate("baza", "The account %1 cannot list every database on the server, "
                                    "so databases it cannot see would be left unchanged. It "
                                    "needs the SHOW DATABASES privilege (GRANT SHOW DATABASES "
                                    "ON *.* TO %1).")
                      .arg(account));
}

// Stops at the first database that refuses; an empty list passes.
void requireTemporaryTables(Connection& connection, const std::vector<std::string>& databases) {
    // ER_DBACCESS_DENIED_ERROR: the account lacks the right on that database.
    constexpr unsigned kDatabaseAccessDenied = 1044;
    for (const std::string& database : databases) {
        // The names are the programs' own, never outside input.
        const std::string table = "`" + database + "`.`baza_tools_rights_check`";
        try {
            Statement(connection, "qryTemporaryTables",
                      {"CREATE TEMPORARY TABLE " + table + " (x int)"})
                .execute();
        } catch (const DbError& error) {
            // Other errors say nothing about this right, so they pass on unchanged.
            if (error.code() != kDatabaseAccessDenied)
                throw;
            const std::string account = currentAccount(connection);
            throw DbError(translate("baza", "The account %1 may not create temporary tables in "
                                            "%2, which this program needs for its work. It "
                                            "needs the CREATE TEMPORARY TABLES privilege (GRANT "
                                            "CREATE TEMPORARY TABLES ON %2.* TO %1).")
                              .arg(account)
                              .arg(database));
        }
        // Without the drop, a database listed twice would fail on its second CREATE.
        Statement(connection, "qryTemporaryTables", {"DROP TEMPORARY TABLE " + table}).execute();
    }
}

} // namespace baza
