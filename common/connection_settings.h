// Where the connection settings of all three programs come from: a MySQL option
// file read by Connector/C itself (group [baza-tools] besides the client groups).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace baza {

struct ConnectionSettings {
    // The option file named by BAZA_TOOLS_CONFIG; empty means the standard
    // option files that the mysql client reads.
    std::optional<std::string> optionFile;
    std::string group = "baza-tools";

    // Raises DbError naming the file when BAZA_TOOLS_CONFIG names a file that
    // does not exist or cannot be read: Connector/C would silently ignore it
    // and fall back to the standard files, which may reach another server.
    static ConnectionSettings fromEnvironment();

    // Raises DbError naming the file when the named file cannot be read, or
    // when the file that would be read may be written by anyone.
    void checkFiles() const;
};

// Raises DbError naming `path` unless it is a regular file that can be read.
void requireReadableOptionFile(const std::string& path);
// Raises DbError naming `path` when it is a file that anyone may write: whoever
// can write it chooses the server and the account the programs use.
void refuseWorldWritableOptionFile(const std::string& path);
// The option files that Connector/C reads when no file is named, in its order.
// Linux: /etc/my.cnf, /etc/mysql/my.cnf, $MARIADB_HOME/my.cnf (else
// $MYSQL_HOME/my.cnf), ~/.my.cnf. Windows: my.ini and my.cnf in the Windows
// folder, in C:\, in the program's own folder, and in %MARIADB_HOME% (else
// %MYSQL_HOME%).
std::vector<std::string> standardOptionFiles();
// The folder named by MARIADB_HOME, else by MYSQL_HOME; none when neither is set.
std::optional<std::string> optionFolderFromEnvironment();

// How a program's sessions treat values that do not fit their columns.
enum class SqlMode {
    // The server's mode less strict mode: the release's statements were written
    // for servers that turn NULLs and missing values into the type's zero value.
    Lenient,
    // The server's mode plus STRICT_ALL_TABLES: a value too long is refused, never cut.
    Strict,
};

} // namespace baza
