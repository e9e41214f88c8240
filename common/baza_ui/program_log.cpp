/*
 * Offers the --log option and opens the run's log from the command line once that has been parsed.
 */
#include <baza_ui/program_log.h>

#include <baza_ui/console.h>

#include <baza_ui/language.h>

#include <baza_data/own_text.h>
#include <baza_data/run_log.h>

#include <cstdio>
#include <optional>
#include <string>

namespace baza {

// The help text is translated at the time of the call, so installLanguage should have run before.
QCommandLineOption logOption() {
    return QCommandLineOption(
        QStringLiteral("log"),
        toQString(translate("baza", "Appends the record of this run to FILE instead of the "
                                    "program's monthly log file.")),
        QStringLiteral("FILE"));
}

void startProgramLog(const CommandLine& commandLine, int argc, char** argv) {
    std::optional<std::string> file;
    // Left without a value when the option is absent, which is different from an empty file name.
    if (commandLine.isSet(QStringLiteral("log")))
        file = commandLine.value(QStringLiteral("log")).toStdString();
    std::string arguments;
    // Starts at 1 to leave out the program's own path. Arguments are joined by single spaces
    // without quotes, so one that contains a space looks like two in the record.
    for (int i = 1; i < argc; ++i)
        arguments += (i > 1 ? " " : "") + std::string(argv[i]);
    run_log::start(commandLine.programName().toStdString(), toolsVersion().toStdString(), arguments,
                   file, [](const std::string& text) { writeText(stderr, text + "\n"); });
}

} // namespace baza
