// The main application's fixed Windows paths ("c:\..."), as paths of the system
// the programs run on, and replacing one file by another in one step. On
// Windows the paths are used as given; on Linux drive c: is a Wine prefix's.
#pragma once

#include <baza_data/system_paths.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace baza {

// Where drive c: is. On Windows "c:\"; elsewhere the Wine prefix's drive_c
// ($WINEPREFIX/drive_c, or ~/.wine/drive_c when WINEPREFIX is not set).
std::filesystem::path driveC(const std::optional<std::string>& winePrefix,
                             const std::optional<std::string>& home);

// A fixed "c:\..." path of the main application as a path of this system.
std::filesystem::path localPath(std::string_view windowsPath, const std::filesystem::path& driveC);

// Why `to` cannot be replaced by `from` now, in the system's words, naming the
// programs that hold `to` where the system can tell; nullopt when nothing is
// seen in the way. Changes nothing. `from` must exist.
std::optional<std::string> replacementObstacle(const std::filesystem::path& from,
                                               const std::filesystem::path& to);

// Moves `from` over `to`, replacing it in one step (MoveFileExW on Windows,
// rename(2) elsewhere): `to` is never missing, and on failure both files stay
// as they were. Returns the system's reason when the move did not take place.
std::optional<std::string> replaceFile(const std::filesystem::path& from,
                                       const std::filesystem::path& to);

} // namespace baza
