// Paths and environment variables as UTF-8 text on both platforms. The
// programs hold text as UTF-8; Windows' narrow calls use the code page for
// non-Unicode programs, which may lack the letters of a folder's name (a
// Cyrillic folder under code page 1252), so on Windows every path is found and
// opened with the wide calls.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace baza {

// A path as the system writes it, in UTF-8: with backslashes on Windows.
std::string shownPath(const std::filesystem::path& path);

// A path given as UTF-8 text as a path of this system: on Windows read as
// UTF-8 whatever the code page, elsewhere as it is.
std::filesystem::path pathFromUtf8(const std::string& text);

// An environment variable's value in UTF-8; nullopt when it is not set.
std::optional<std::string> environmentUtf8(const char* name);

// Opens a file for reading with `flags` added (O_RDONLY is implied): the
// descriptor, or -1 with errno set.
int openForReading(const std::string& utf8Path, int flags);

// The path to hand Connector/C, which opens its option files with the narrow
// calls: as it is on Linux; on Windows in the code page when that holds every
// letter of it, else its short (8.3) form. Raises DbError naming the file when
// neither can be made (short names switched off on that drive).
std::string clientFilePath(const std::string& utf8Path);
// Whether Connector/C finds the file by this name itself: always on Linux; on
// Windows when the code page holds every letter of the path.
bool clientReadsAsItIs(const std::string& utf8Path);

} // namespace baza
