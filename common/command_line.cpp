/*
 * Reads a program's command line before a Qt application object exists, and prints the answers
 * that need no window. The caller adds its options and then calls parse(): an exit code means the
 * program should end, its text already printed; no value means go on, and isSet() and value() then
 * give the options. parse() prepares the console before anything is printed.
 */
#include "command_line.h"

#include "console.h"

#include <cstdio>

#ifndef BAZA_TOOLS_VERSION
#error "BAZA_TOOLS_VERSION comes from the project's VERSION in CMake"
#endif

namespace baza {
namespace {

void print(FILE* stream, const QString& text) {
    const QByteArray bytes = consoleBytes(text);
    writeText(stream, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

} // namespace

QString toolsVersion() {
    return QStringLiteral(BAZA_TOOLS_VERSION);
}

CommandLine::CommandLine(const QString& programName, const QString& description)
    : programName_(programName) {
    parser_.setApplicationDescription(description);
    // Our own help option: Qt's adds --help-all, whose Qt options need an
    // application object that does not exist yet when the line is read.
    parser_.addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                                         QStringLiteral("Displays help on commandline options.")));
    parser_.addVersionOption();
}

void CommandLine::addOption(const QCommandLineOption& option) {
    parser_.addOption(option);
}

std::optional<int> CommandLine::parse(int argc, char** argv) {
    prepareConsole();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // The parser takes the first entry as the program's name and skips it, and first() below needs
    // a list that is not empty, so an argc of 0 gets a name put in.
    if (arguments.isEmpty())
        arguments << programName_;

    // The usage names the program as the operator calls it, whatever the path;
    // before an application object exists Qt has no name for it.
    QString usage = parser_.helpText();
    // With programName_ "tool", "Usage: <executable_name> [options]" becomes "Usage: tool
    // [options]"; the path from argv is replaced too, for when Qt does know it.
    for (const QString& shown : {arguments.first(), QStringLiteral("<executable_name>")})
        usage.replace(QStringLiteral("Usage: ") + shown, QStringLiteral("Usage: ") + programName_);

    // Errors come before help: --help with an unknown option returns usageExitCode, while --help
    // with a stray argument still returns 0.
    if (!parser_.parse(arguments)) {
        print(stderr, programName_ + ": " + parser_.errorText() + "\n\n" + usage);
        return usageExitCode;
    }
    if (parser_.isSet(QStringLiteral("help"))) {
        print(stdout, usage);
        return 0;
    }
    if (parser_.isSet(QStringLiteral("version"))) {
        print(stdout, programName_ + " " + toolsVersion() + "\n");
        return 0;
    }
    if (!parser_.positionalArguments().isEmpty()) {
        print(stderr, programName_ + ": Unexpected argument '" +
                          parser_.positionalArguments().first() + "'.\n\n" + usage);
        return usageExitCode;
    }
    return std::nullopt;
}

bool CommandLine::isSet(const QString& name) const {
    return parser_.isSet(name);
}

QString CommandLine::value(const QString& name) const {
    return parser_.value(name);
}

// Looks only at what the environment names and opens nothing, so a DISPLAY whose server does not
// answer still gives true.
bool displayAvailable(const QString& programName) {
    if (windowSystemNamed())
        return true;
    print(stderr, programName +
                      ": no display to open the window on (DISPLAY is not set); run it in a "
                      "desktop session, under xvfb-run, or with QT_QPA_PLATFORM=offscreen\n");
    return false;
}

} // namespace baza
