// Where the connection settings of all three programs come from: a MySQL option
// file read by Connector/C itself (group [baza-tools] besides the client groups).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace baza {

// What the option files ask of the programs themselves: Connector/C has no
// "ssl" switch, and the clear-text sign-in is ours to allow.
struct FileOptions {
    bool ssl = false;              // ssl, ssl=1: the connection must be encrypted
    bool cleartextAllowed = false; // enable-cleartext-plugin
    // ssl-verify-server-cert: Connector/C ignores the key written without a
    // value, as the mysql client's users write it.
    bool verifyServer = false;
    // Some key asks Connector/C for TLS (ssl, ssl-ca, ssl-cert, ...): the
    // connection is encrypted whenever the server offers TLS.
    bool tls = false;
};

struct ConnectionSettings {
    // The option file named by BAZA_TOOLS_CONFIG; empty means the standard
    // option files that the mysql client reads.
    std::optional<std::string> optionFile;
    std::string group = "baza-tools";

    // Raises DbError naming the file when BAZA_TOOLS_CONFIG names a file that
    // does not exist or cannot be read: Connector/C would silently ignore it
    // and fall back to the standard files, which may reach another server.
    static ConnectionSettings fromEnvironment();

    // Every option file Connector/C will read for the programs' groups: the
    // named file or the standard ones, and each !include and !includedir among
    // them as Connector/C follows them. Raises DbError naming the file when the
    // named file cannot be read, when others may change one of them or its
    // folders, and when one of them sets plugin-dir outside the programs' own
    // plugins, a default-auth that is not one of them, restricted-auth or a
    // connection string.
    FileOptions checkFiles() const;
};

// Raises DbError naming `path` unless it is a regular file that can be read.
void requireReadableOptionFile(const std::string& path);
// Raises DbError naming `path` (and the file that includes it) when others
// than root and the running user may change it or a folder on its way, or,
// where it is missing, make it: whoever can write it chooses the server, the
// account and the sign-in plugins the programs use. With `key` (ssl-ca and
// the like), `path` is the file that this key in the settings file
// `includedBy` names, and the refusal says so.
void refuseWorldWritableOptionFile(const std::string& path, const std::string& includedBy = {},
                                   const std::string& key = {});
// The files Connector/C reads for "!includedir folder", in its order.
std::vector<std::string> optionFilesOfFolder(const std::string& folder);
// The folder of the sign-in plugins that ship with the programs (Debian's
// libmariadb3 plugin folder on Linux, the program's folder on Windows).
std::string ownPluginFolder();
// The sign-in plugins a server may ask for; the clear-text ones only when
// allowed.
std::vector<std::string> allowedSignInPlugins(bool cleartext);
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
