// tariffload: loads the 2019 customs tariff into tarifi of baza and baza1,
// unattended, and ends when done.
#include "run_command.h"
#include "tariff_list_2019.h"
#include "tariff_list_location.h"
#include "tariff_window.h"

#include <baza_data/run_log.h>
#include <baza_ui/command_line.h>
#include <baza_ui/console.h>
#include <baza_ui/language.h>
#include <baza_ui/main_window.h>
#include <baza_ui/program_log.h>

#include <baza_ui/error_report.h>

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <memory>

namespace {

const QString programName = QStringLiteral("tariffload");

} // namespace

int main(int argc, char** argv) {
    // The operator's language, for the command line too.
    baza::installLanguage();
    using baza::translate;
    baza::CommandLine commandLine(
        programName,
        baza::toQString(translate("tariffload",
                                  "Loads the 2019 customs tariff into tarifi of baza and, where "
                                  "the server has it, baza1. Without options it loads the "
                                  "official list %1 from %2.")
                            .arg(tariffload::officialListName)
                            .arg("<bindir>/../share/baza-tools")));
    commandLine.addOption(
        QCommandLineOption(QStringLiteral("data"),
                           baza::toQString(translate(
                               "tariffload", "Loads the tariff list FILE (tab-separated or CSV).")),
                           QStringLiteral("FILE")));
    commandLine.addOption(QCommandLineOption(
        QStringLiteral("sample"),
        baza::toQString(translate("tariffload",
                                  "Loads the generated sample list %1, made up to the shape of "
                                  "the 2019 list: for trying the program, never for a real "
                                  "installation.")
                            .arg(tariffload::sampleListName))));
    commandLine.addOption(QCommandLineOption(
        QStringLiteral("run"),
        baza::toQString(translate("tariffload",
                                  "Loads without a window and without a display; messages go to "
                                  "standard error, never to a box. Exit code 0 when both "
                                  "databases are loaded (now or before); 1 after an error, a "
                                  "refused list or settings file, or another load running; 2 "
                                  "when the server cannot be reached."))));
    commandLine.addOption(baza::logOption());
    if (const std::optional<int> done = commandLine.parse(argc, argv))
        return *done;
    tariffload::ListChoice choice;
    if (commandLine.isSet(QStringLiteral("data")))
        choice.dataFile = commandLine.value(QStringLiteral("data")).toStdString();
    choice.sample = commandLine.isSet(QStringLiteral("sample"));
    if (choice.dataFile && choice.sample) {
        baza::writeText(stderr,
                        baza::consoleBytes(
                            "tariffload: " +
                            baza::toQString(translate(
                                "tariffload", "--data and --sample exclude each other; give one")) +
                            "\n")
                            .toStdString());
        return baza::usageExitCode;
    }
    if (commandLine.isSet(QStringLiteral("run"))) {
        QCoreApplication app(argc, argv);
        baza::installLanguage();
        baza::startProgramLog(commandLine, argc, argv);
        const int code = tariffload::runCommand(choice, std::cout, std::cerr);
        baza::run_log::end(code);
        return code;
    }
    if (!baza::displayAvailable(programName))
        return 1;
#ifdef BAZA_CONSOLE_PROGRAM
    // The console twin runs from scripts and roll-outs, where nobody may be
    // there to dismiss a box: every error of this program is written to
    // standard error before its box is shown, so the box is left out.
    baza::setReporter([](const std::string&, const std::string&) {});
#endif

    QApplication app(argc, argv);
    baza::installLanguage();
    baza::startProgramLog(commandLine, argc, argv);
    // The list is read and checked before anything connects, so that a bad
    // file is named even with the server down.
    const auto w = baza::createMainWindow([&choice] {
        tariffload::TariffData data = tariffload::TariffData::load(
            tariffload::tariffListPath(choice, tariffload::dataFolder()),
            tariffload::tariffLines2019);
        tariffload::requireWhole2019List(data);
        return std::make_unique<tariffload::TariffWindow>(
            baza::ConnectionSettings::fromEnvironment(), std::move(data));
    });
    if (!w) {
        baza::run_log::end(1);
        return 1;
    }
    w->show();
    // Without a window manager nothing activates a new window; ask for it,
    // so that the activation event starts the load.
    w->activateWindow();
    const int code = app.exec();
    const int exitCode = w->exitCode() != 0 ? w->exitCode() : code;
    baza::run_log::end(exitCode);
    return exitCode;
}
