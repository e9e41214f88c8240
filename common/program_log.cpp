/*
 * Defines the log command line option and starts the run log with the program's name, version and
 * arguments, echoing text to stderr.
 */
#include "program_log.h"

#include "language.h"

#include <own_text.h>
#include <run_log.h>

#include <cstdio>
#include <optional>
#include <string>

namespace baza {

QCommandLineOption logOption() {
    return QCommandLineOption(
        QStringLiteral("log"),
        toQString(translate("baza", "Appends the record of this run to FILE instead of the "
                                    "program's monthly log file.")),
        QStringLiteral("FILE"));
}

void startProgramLog(const CommandLine& commandLine, int argc, char** argv) {
    // Left without a value when the option is not given, which start() receives as it is.
    std::optional<std::string> file;
    if (commandLine.isSet(QStringLiteral("log")))
        file = commandLine.value(QStringLiteral("log")).toStdString();
    std::string arguments;
    // Begins at 1 to leave out the program's own path; "a" and "b" become "a b".
    for (int i = 1; i < argc; ++i)
        arguments += (i > 1 ? " " : "") + std::string(argv[i]);
    run_log::start(commandLine.programName().toStdString(), toolsVersion().toStdString(),
                   arguments, file, [](const std::string& text) {
                       std::fprintf(stderr, "%s\n", text.c_str());
                       std::fflush(stderr);
                   });
}

} // namespace baza
