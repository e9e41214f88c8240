#include "program_files.h"

#include <cstdlib>
#include <system_error>

namespace dbupgrade {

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
    return baza::replaceFile(files.staged, files.main);
}

} // namespace dbupgrade
