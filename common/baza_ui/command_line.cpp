#include <baza_ui/command_line.h>

#include <baza_ui/console.h>
#include <baza_ui/language.h>

#include <QCoreApplication>

#include <cstdio>
#include <memory>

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
    parser_.addOption(QCommandLineOption(
        {QStringLiteral("h"), QStringLiteral("help")},
        toQString(translate("baza::CommandLine", "Displays help on commandline options."))));
    // Qt's version option would word its text before there is an application
    // object to translate it; ours gives Qt's text in the operator's language.
    parser_.addOption(
        QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")},
                           translated("QCommandLineParser", "Displays version information.")));
}

void CommandLine::addOption(const QCommandLineOption& option) {
    parser_.addOption(option);
}

std::optional<int> CommandLine::parse(int argc, char** argv) {
    prepareConsole();
    // Qt's parser words its usage and its errors in the operator's language
    // only with an application object; this one ends before the program's own.
    std::unique_ptr<QCoreApplication> forTexts;
    if (!QCoreApplication::instance()) {
        forTexts = std::make_unique<QCoreApplication>(argc, argv);
        installLanguage();
    }
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (arguments.isEmpty())
        arguments << programName_;

    // The usage names the program as the operator calls it, whatever the path;
    // before an application object exists Qt has no name for it.
    QString usage = parser_.helpText();
    const auto usageLine = [](const QString& name) {
        return QCoreApplication::translate("QCommandLineParser", "Usage: %1").arg(name);
    };
    for (const QString& shown : {arguments.first(), QStringLiteral("<executable_name>")})
        usage.replace(usageLine(shown), usageLine(programName_));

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
        print(stderr, programName_ + ": " +
                          toQString(translate("baza::CommandLine", "Unexpected argument '%1'.")
                                        .arg(parser_.positionalArguments().first().toStdString())) +
                          "\n\n" + usage);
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

bool displayAvailable(const QString& programName) {
    if (windowSystemNamed())
        return true;
    print(stderr, programName + ": " +
                      toQString(translate("baza::CommandLine",
                                          "no display to open the window on (DISPLAY is not "
                                          "set); run it in a desktop session, under xvfb-run, "
                                          "or with QT_QPA_PLATFORM=offscreen")) +
                      "\n");
    return false;
}

} // namespace baza
