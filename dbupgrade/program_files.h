// The main application's program file and the staged copy that the upgrade
// package places beside it: whether the staged copy can take the main file's
// place, and putting it there.
#pragma once

#include <baza_data/fixed_paths.h>
#include <baza_data/operator_error.h>
#include <baza_data/own_text.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dbupgrade {

inline constexpr std::string_view kMainProgramFile = "c:\\Orvena II\\orvenaII.exe";
inline constexpr std::string_view kStagedProgramFile = "c:\\Orvena II\\orvenaII._";

// Drive c: and the fixed paths on it, as this system sees them.
using baza::driveC;
using baza::localPath;

struct ProgramFiles {
    std::filesystem::path main;
    std::filesystem::path staged;

    // The fixed files, with drive c: taken from the environment.
    static ProgramFiles standard();
};

// The staged file cannot, or could not, take the main file's place. The text
// names the file and the reason and says that both files are as they were.
class ProgramFileError : public baza::OperatorError {
  public:
    explicit ProgramFileError(const baza::OwnText& text) : OperatorError(text) {}
};

enum class StagedProgram {
    Missing, // no staged file: nothing to replace, the main file is kept
    Ready,   // a staged program that nothing is seen to keep from its place
};

// Looks, changing nothing: Missing without a staged file; Ready when the
// staged file starts as a Windows program ("MZ") and the main file can be
// replaced; otherwise raises ProgramFileError (an empty or cut-off staged
// file, a main file in use, read-only, or in a folder that cannot be changed).
StagedProgram checkStagedProgram(const ProgramFiles& files);

// A word for the operator when the main program's folder does not exist at
// all, so that a missing installation is not passed over in silence.
std::optional<std::string> missingFolderNotice(const ProgramFiles& files);

// Moves the staged file over the main file in one step, so that the main file
// is never missing. A failure raises ProgramFileError with the system's
// reason; both files then stay as they were.
void activateStagedProgram(const ProgramFiles& files);

} // namespace dbupgrade
