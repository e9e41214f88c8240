// The run's log of a window program or a console run, from its command line:
// the option --log FILE, and the start of the record (run_log.h).
#pragma once

#include <baza_ui/command_line.h>

namespace baza {

// --log FILE.
QCommandLineOption logOption();

// Starts the record of this run in the file --log names, or in the program's
// monthly file; a file that cannot be written is said once on standard error.
void startProgramLog(const CommandLine& commandLine, int argc, char** argv);

} // namespace baza
