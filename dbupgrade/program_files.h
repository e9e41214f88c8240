// The main application's program file and the staged copy that the upgrade
// package places beside it, and putting the staged copy in its place.
#pragma once

#include <fixed_paths.h>

#include <filesystem>
#include <optional>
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

// Moves the staged file over the main file in one step, so that the main file
// is never missing. Does nothing when there is no staged file; when the move
// fails (no right to the folder, file locked) both files stay as they were.
// Returns whether the main file was replaced; failures are not reported.
bool activateStagedProgram(const ProgramFiles& files);

} // namespace dbupgrade
