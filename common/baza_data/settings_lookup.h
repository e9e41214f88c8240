// Where the connection settings were looked for, for the error of a start that
// found no settings file at all: a bare "can't connect" would not say that
// the programs ran on the built-in defaults.
#pragma once

#include <baza_data/connection_settings.h>

#include <optional>
#include <string>
#include <vector>

namespace baza {

// "no settings file: looked in A, B, C" when no file is named and none of
// `candidates` (UTF-8 paths) exists; empty otherwise.
std::string noSettingsFileNote(const ConnectionSettings& settings,
                               const std::vector<std::string>& candidates);
// The same over the standard option files.
std::string noSettingsFileNote(const ConnectionSettings& settings);

// The file to name to Connector/C (MYSQL_READ_DEFAULT_FILE), in a form it can
// open; nullopt when it is to read the standard option files itself. On
// Windows, Connector/C finds the standard files with the narrow calls, so a
// file of them whose path the code page cannot hold (bin\my.ini under a
// Cyrillic folder) is named to it when it is the only settings file there is;
// beside other settings files it is refused, since a named file is read alone.
std::optional<std::string> clientOptionFile(const ConnectionSettings& settings);

} // namespace baza
