/*
 * Maps fixed Windows paths onto the local file system and replaces one file by another. On Windows
 * a path is used as written; elsewhere driveC() gives the Wine folder that stands for drive C, and
 * localPath() puts the path's parts below it.
 */
#include "fixed_paths.h"

#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace baza {

#ifdef _WIN32

std::filesystem::path driveC(const std::optional<std::string>&, const std::optional<std::string>&) {
    return std::filesystem::path(L"c:\\");
}

std::filesystem::path localPath(std::string_view windowsPath, const std::filesystem::path&) {
    // The fixed paths are ASCII, so the narrow form needs no code page.
    return std::filesystem::path(std::wstring(windowsPath.begin(), windowsPath.end()));
}

bool replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Copying is not allowed for, so a move to another volume fails; the call returns only once
    // the move is on the disk.
    return MoveFileExW(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

#else

std::filesystem::path driveC(const std::optional<std::string>& winePrefix,
                             const std::optional<std::string>& home) {
    // An empty prefix counts as none. Without a home either, the result is the relative path
    // .wine/drive_c.
    if (winePrefix && !winePrefix->empty())
        return std::filesystem::path(*winePrefix) / "drive_c";
    return std::filesystem::path(home.value_or("")) / ".wine" / "drive_c";
}

std::filesystem::path localPath(std::string_view windowsPath, const std::filesystem::path& driveC) {
    std::string_view rest = windowsPath;
    if (rest.size() >= 3 && (rest[0] == 'c' || rest[0] == 'C') && rest[1] == ':' && rest[2] == '\\')
        rest.remove_prefix(3);
    std::filesystem::path result = driveC;
    size_t start = 0;
    // Below /w/drive_c, c:\data\\a.txt gives /w/drive_c/data/a.txt: the doubled backslash makes an
    // empty part, which is skipped.
    while (start <= rest.size()) {
        size_t end = rest.find('\\', start);
        if (end == std::string_view::npos)
            end = rest.size();
        if (end > start)
            result /= std::string(rest.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

bool replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    // rename(2) replaces the old file atomically or leaves both untouched.
    std::error_code error;
    std::filesystem::rename(from, to, error);
    return !error;
}

#endif

} // namespace baza
