// The bytes of a tariff list file, read only when the file can be a list: a
// regular file of at most maxListFileSize bytes, in a byte encoding (UTF-8 or
// an ANSI code page). Anything else is refused before it is read, naming the
// file and what it is, so that a FIFO, a device or a huge file never blocks the
// start or fills the memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tariffload {

// The 2019 list is about 300 KB; a file many times that size is no such list.
inline constexpr std::uintmax_t maxListFileSize = 4 * 1024 * 1024;

// The whole content of the regular file `path` (UTF-8). Raises baza::DbError
// naming the file and the reason: the system's own for a file that cannot be
// opened or read (missing, a dangling link, a link loop, no permission), what
// it is for anything but a regular file, its size for a file that is too large.
std::string readListBytes(const std::string& path);

// Raises baza::DbError naming the file and the encoding when `bytes` start
// with a UTF-16 or UTF-32 byte-order mark, or when their first kilobyte is
// largely NUL bytes (such text without a mark, or no text at all).
void requireByteEncoding(const std::string& path, std::string_view bytes);

} // namespace tariffload
