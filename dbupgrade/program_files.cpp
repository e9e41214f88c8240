/*
 * Decides whether the staged program can take the main program's place, and makes the exchange.
 * checkStagedProgram looks without changing anything and refuses by throwing ProgramFileError;
 * activateStagedProgram does the replacing and can still fail, since a file may come into use
 * between the two calls. The errors carry the paths in quotes and a reason, ready for the
 * operator.
 */
#include "program_files.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace dbupgrade {

namespace {
// Keeps an unset variable (nullopt) apart from one set to an empty text, and avoids building a
// string from the null pointer that getenv returns.
std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

std::string quoted(const std::filesystem::path& path) {
    return "'" + baza::shownPath(path) + "'";
}

// A copy cut short reads as empty, or as the start of something else.
std::optional<baza::OwnText> notAProgram(const std::filesystem::path& staged) {
    // Binary mode, so that the bytes are compared as they lie on disk.
    std::ifstream in(staged, std::ios::binary);
    if (!in)
        return baza::translate("dbupgrade", "cannot be read");
    char start[2] = {};
    in.read(start, 2);
    // Emptiness is tested first to get its own message. A file of the single byte "M" has a gcount
    // of 1 and falls to the next test, which asks for both bytes.
    if (in.gcount() == 0)
        return baza::translate("dbupgrade", "is empty");
    if (in.gcount() < 2 || start[0] != 'M' || start[1] != 'Z')
        return baza::translate("dbupgrade", "does not start as a Windows program (\"MZ\")");
    return std::nullopt;
}
} // namespace

// Drive c: is derived from WINEPREFIX and HOME, either of which may be unset.
ProgramFiles ProgramFiles::standard() {
    const auto c = driveC(environment("WINEPREFIX"), environment("HOME"));
    return {localPath(kMainProgramFile, c), localPath(kStagedProgramFile, c)};
}

StagedProgram checkStagedProgram(const ProgramFiles& files) {
    std::error_code error;
    // The overload with an error code does not throw for an absent file, which is an ordinary case
    // here and gives Missing. Links are followed, so a link to a regular file counts as one.
    const auto status = std::filesystem::status(files.staged, error);
    if (!std::filesystem::exists(status))
        return StagedProgram::Missing;
    // A folder of that name, for example, is refused here, before anything tries to read it.
    if (!std::filesystem::is_regular_file(status))
        throw ProgramFileError(baza::translate("dbupgrade",
                                               "The staged main program file %1 is not a file, "
                                               "so it cannot replace %2. Nothing was changed.")
                                   .arg(quoted(files.staged))
                                   .arg(quoted(files.main)));
    // The problem is put into the sentence as %2 right after the file name, so the texts of
    // notAProgram have to read as its predicate, such as "is empty".
    if (const auto problem = notAProgram(files.staged))
        throw ProgramFileError(
            baza::translate("dbupgrade",
                            "The staged main program file %1 %2: it is not a whole copy of the "
                            "new main program, so it does not replace %3. Copy the new main "
                            "program there again and start the upgrade again. Nothing was "
                            "changed.")
                .arg(quoted(files.staged))
                .arg(*problem)
                .arg(quoted(files.main)));
    // The content is judged before the obstacle, so a bad copy is reported first even if the main
    // file is also in use. Here the main file is %1 and the staged one %2, the reverse of the
    // messages above.
    if (const auto obstacle = baza::replacementObstacle(files.staged, files.main))
        throw ProgramFileError(
            baza::translate("dbupgrade",
                            "The main program file %1 cannot be replaced by %2: %3. Close the "
                            "main application on this PC (and any program that holds the file) "
                            "and start the upgrade again. Nothing was changed.")
                .arg(quoted(files.main))
                .arg(quoted(files.staged))
                .arg(*obstacle));
    return StagedProgram::Ready;
}

std::optional<std::string> missingFolderNotice(const ProgramFiles& files) {
    std::error_code error;
    const auto folder = files.main.parent_path();
    // A failed look is no proof that the folder is absent, so an error gives no notice either.
    if (std::filesystem::exists(folder, error) || error)
        return std::nullopt;
    return baza::translate("dbupgrade", "The main application's folder %1 does not exist, so no "
                                        "main program file was replaced. The upgrade goes on.")
        .arg(quoted(folder))
        .shown();
}

void activateStagedProgram(const ProgramFiles& files) {
    // replaceFile hands back a reason only on failure; an empty result means that the staged file
    // is now the main one.
    if (const auto failure = baza::replaceFile(files.staged, files.main))
        throw ProgramFileError(baza::translate("dbupgrade",
                                               "The main program file %1 could not be replaced "
                                               "by %2: %3. Both files are as they were.")
                                   .arg(quoted(files.main))
                                   .arg(quoted(files.staged))
                                   .arg(*failure));
}

} // namespace dbupgrade
