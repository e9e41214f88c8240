// What an option file holds that the programs must know before Connector/C
// reads it: its !include and !includedir lines, and the few settings of the
// programs' groups that choose sign-in plugins or TLS. Read line by line as
// Connector/C reads it; Connector/C still reads every setting itself.
#pragma once

#include <string>
#include <vector>

namespace baza {

struct OptionFileEntry {
    enum Kind {
        IncludeFile,   // !include <path>: that one file
        IncludeFolder, // !includedir <folder>: its my.cnf (my.ini and my.cnf on Windows)
        Setting,       // a key of one of the programs' groups
    };
    Kind kind;
    std::string key;   // Setting: the key with "_" written as "-"
    std::string value; // the path, or the setting's value
    bool hasValue = false;
};

// The entries of `text` in file order. `group` is the programs' own group
// beside [client], [client-server] and [client-mariadb]. Only the settings
// named in `keys` are kept. Reading stops where Connector/C stops: at a group
// line without "]" and at a setting before any group.
std::vector<OptionFileEntry> scanOptionFile(const std::string& text, const std::string& group,
                                            const std::vector<std::string>& keys);

// A setting's value as the mysql client reads a switch: no value, "1", "on",
// "true" turn it on; "0", "off", "false" turn it off.
bool switchValue(const OptionFileEntry& setting);

} // namespace baza
