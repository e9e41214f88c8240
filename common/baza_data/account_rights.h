// What the account of a connection may do on the server, checked before a
// program changes anything: a run that cannot see every database would leave
// the ones it cannot see unchanged and still report success.
#pragma once

#include <string>
#include <vector>

namespace baza {

class Connection;

// The account the server authenticated, quoted as GRANT writes it: 'op'@'localhost'.
std::string currentAccount(Connection& connection);

// Whether the account holds `privilege` (as information_schema names it, e.g.
// "SHOW DATABASES", "PROCESS") on every database.
bool hasGlobalPrivilege(Connection& connection, const std::string& privilege);

// Raises DbError naming the SHOW DATABASES privilege and the account unless the
// account can list every database on the server.
void requireSeesEveryDatabase(Connection& connection);

// Raises DbError naming the CREATE TEMPORARY TABLES privilege, the account and
// the database unless the account may create a temporary table in each of
// `databases` (each one tried, so that grants by pattern and roles count).
void requireTemporaryTables(Connection& connection, const std::vector<std::string>& databases);

} // namespace baza
