#include "program_files.h"

#include <cstdlib>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace dbupgrade {

std::filesystem::path driveC(const std::optional<std::string>& winePrefix,
                             const std::optional<std::string>& home) {
#ifdef _WIN32
    (void)winePrefix;
    (void)home;
    return std::filesystem::path("c:\\");
#else
    if (winePrefix && !winePrefix->empty())
        return std::filesystem::path(*winePrefix) / "drive_c";
    return std::filesystem::path(home.value_or("")) / ".wine" / "drive_c";
#endif
}

std::filesystem::path localPath(std::string_view windowsPath, const std::filesystem::path& driveC) {
#ifdef _WIN32
    (void)driveC;
    return std::filesystem::path(std::string(windowsPath));
#else
    std::string_view rest = windowsPath;
    if (rest.size() >= 3 && (rest[0] == 'c' || rest[0] == 'C') && rest[1] == ':' && rest[2] == '\\')
        rest.remove_prefix(3);
    std::filesystem::path result = driveC;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find('\\', start);
        if (end == std::string_view::npos)
            end = rest.size();
        if (end > start)
            result /= std::string(rest.substr(start, end - start));
        start = end + 1;
    }
    return result;
#endif
}

namespace {
std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}
} // namespace

ProgramFiles ProgramFiles::standard() {
    const auto c = driveC(environment("WINEPREFIX"), environment("HOME"));
    return {localPath(kMainProgramFile, c), localPath(kStagedProgramFile, c)};
}

bool activateStagedProgram(const ProgramFiles& files) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(files.staged, error))
        return false;
#ifdef _WIN32
    return MoveFileExW(files.staged.c_str(), files.main.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    // rename(2) replaces the old file atomically or leaves both untouched.
    std::filesystem::rename(files.staged, files.main, error);
    return !error;
#endif
}

} // namespace dbupgrade
