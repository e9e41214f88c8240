// The two ways of running dbupgrade without a window: --check reports what an
// upgrade would do and changes nothing; --run does the upgrade unattended.
// Both read the same settings as the window, and the password never appears.
#pragma once

#include "program_files.h"

#include <ostream>

namespace dbupgrade {

// The step report on `out`. Exit code 0 when nothing is pending, 1 when
// something is, 2 when the server cannot be reached or read (the message on `err`).
int checkCommand(std::ostream& out, std::ostream& err);

// After the checks, puts the staged main program file in place, runs the
// upgrade and stamps the release, as the window does. Exit code 0 with one
// summary line per database on `out` ("already at" when the installation was
// up to date and nothing ran); 1 with the error's or the refusal's message on
// `err`.
int runCommand(const ProgramFiles& files, std::ostream& out, std::ostream& err);

} // namespace dbupgrade
