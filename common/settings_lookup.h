// Where the connection settings were looked for, for the error of a start that
// found no settings file at all: a bare "can't connect" would not say that
// the programs ran on the built-in defaults.
#pragma once

#include "connection_settings.h"

#include <string>
#include <vector>

namespace baza {

// "no settings file: looked in A, B, C" when no file is named and none of
// `candidates` (UTF-8 paths) exists; empty otherwise.
std::string noSettingsFileNote(const ConnectionSettings& settings,
                               const std::vector<std::string>& candidates);
// The same over the standard option files.
std::string noSettingsFileNote(const ConnectionSettings& settings);

} // namespace baza
