// Where the connection settings of all three programs come from: a MySQL option
// file read by Connector/C itself (group [baza-tools] besides the client groups).
#pragma once

#include <optional>
#include <string>

namespace baza {

struct ConnectionSettings {
    // The option file named by BAZA_TOOLS_CONFIG; empty means the standard
    // option files that the mysql client reads.
    std::optional<std::string> optionFile;
    std::string group = "baza-tools";

    static ConnectionSettings fromEnvironment();
};

// How a program's sessions treat values that do not fit their columns.
enum class SqlMode {
    // The server's mode less strict mode: the release's statements were written
    // for servers that turn NULLs and missing values into the type's zero value.
    Lenient,
    // The server's mode plus STRICT_ALL_TABLES: a value too long is refused, never cut.
    Strict,
};

} // namespace baza
