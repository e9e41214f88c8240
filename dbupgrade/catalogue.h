// The SQL of release 19.11.04 as data: every probe, query and statement of the
// upgrade window under its component name, each with its fixed lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dbupgrade {

enum class Kind {
    Probe,     // a query whose rows are only counted: no row means "missing"
    Query,     // a query whose rows are read
    Statement, // a command that returns no rows
};

// Which of the window's two connections an entry runs on.
enum class On {
    MainDatabase, // MyConnection1: `baza`, later `baza1`
    VersionTable, // MyConnection2: `test`, for the version table alone
};

struct Entry {
    std::string name;
    Kind kind;
    std::vector<std::string> lines;
    On connection = On::MainDatabase;
    // The entry's twin for the `baza1` pass; empty when the entry serves both.
    std::string twin;
};

// All entries, in the order they are listed for the release.
const std::vector<Entry>& catalogue();

// The entry of that name; raises std::out_of_range for an unknown name.
const Entry& entry(std::string_view name);

// The name of the entry that the `baza1` pass runs in place of `name`: its
// twin, or the entry itself when it has none.
std::string_view baza1Counterpart(std::string_view name);

// The table (or view) that an entry works on, as its text names it:
// "sbroj" for AlterSbroj and qStranski, the probed table for a column probe.
// Empty when the text names none.
std::string tableOf(std::string_view name);

} // namespace dbupgrade
