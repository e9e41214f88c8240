// dbupgrade: brings `baza` (and `baza1`) to release 19.11.04.
#include "console_commands.h"
#include "upgrade_window.h"

#include <baza_data/run_log.h>
#include <baza_ui/command_line.h>
#include <baza_ui/console.h>
#include <baza_ui/language.h>
#include <baza_ui/main_window.h>
#include <baza_ui/program_log.h>

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>

// Reads the command line first and then goes one of three ways: check, run or window. Each way
// builds its own application object, because only the window needs a display and a program may
// have just one such object. The order within each is the same: application object, language,
// program log, work, and the end of the log with the exit code.
int main(int argc, char** argv) {
    // The operator's language, for the command line too.
    baza::installLanguage();
    using baza::translate;
    baza::CommandLine commandLine(
        "dbupgrade", baza::toQString(translate(
                         "dbupgrade", "Brings the databases baza and baza1 to release 19.11.04 and "
                                      "puts the staged main program file in place. Without an "
                                      "option it opens its window and upgrades when the operator "
                                      "clicks continue; Esc before that closes it, changes nothing "
                                      "and gives exit code 0.")));
    commandLine.addOption(
        {"check", baza::toQString(translate(
                      "dbupgrade", "Reports what an upgrade would do, one line per step, and "
                                   "changes nothing. Exit code 0: nothing to do; 1: something "
                                   "to do; 2: the server cannot be reached or read, or the "
                                   "account cannot see every database."))});
    commandLine.addOption(
        {"run", baza::toQString(translate("dbupgrade",
                                          "Upgrades without a window. Exit code 0 when the release "
                                          "was stamped, or the installation was already at it and "
                                          "nothing ran; 1 after an error, or when the upgrade was "
                                          "refused (the application still open, another upgrade "
                                          "running, an account that cannot see every database, a "
                                          "staged main program file that is cut short or cannot "
                                          "replace the main one)."))});
    commandLine.addOption(baza::logOption());
    // A value here means that the command line has already settled the matter, and it becomes the
    // exit code; an empty result means go on.
    if (const auto done = commandLine.parse(argc, argv))
        return *done;
    const bool check = commandLine.isSet("check");
    const bool run = commandLine.isSet("run");
    // Refused before the program log starts, so the message on stderr is the only trace of it.
    if (check && run) {
        baza::writeText(stderr,
                        baza::consoleBytes(
                            "dbupgrade: " +
                            baza::toQString(translate("dbupgrade", "--check and --run exclude each "
                                                                   "other; see dbupgrade --help")) +
                            "\n")
                            .toStdString());
        return baza::usageExitCode;
    }
    if (check) {
        // QCoreApplication needs no display, so the check also works in a plain console session or
        // a scheduled job.
        QCoreApplication app(argc, argv);
        // The call at the top of main ran before there was an application object; this one repeats
        // it with the object in place.
        baza::installLanguage();
        baza::startProgramLog(commandLine, argc, argv);
        const int code = dbupgrade::checkCommand(std::cout, std::cerr);
        // The log gets the meaning beside the number: 0 is nothing to do, 1 is an upgrade due, and
        // the remaining code, 2, is a failure.
        baza::run_log::end(code, code == 0   ? "nothing to do"
                                 : code == 1 ? "an upgrade is due"
                                             : "failed");
        return code;
    }
    if (run) {
        QCoreApplication app(argc, argv);
        baza::installLanguage();
        baza::startProgramLog(commandLine, argc, argv);
        // The standard paths are worked out here and passed in, so runCommand itself does not
        // depend on where the program files lie.
        const int code =
            dbupgrade::runCommand(dbupgrade::ProgramFiles::standard(), std::cout, std::cerr);
        baza::run_log::end(code);
        return code;
    }

    // Asked before QApplication is built, because its constructor ends the process when it finds
    // no usable display.
    if (!baza::displayAvailable(commandLine.programName()))
        return 1;
    // The window is laid out in device pixels and is not scaled to the screen.
    if (qEnvironmentVariableIsEmpty("QT_ENABLE_HIGHDPI_SCALING"))
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    baza::installLanguage();
    baza::startProgramLog(commandLine, argc, argv);
    const auto window =
        baza::createMainWindow([] { return std::make_unique<dbupgrade::UpgradeWindow>(); });
    // Without a window the run still closes its log, with the same code 1 that the process
    // returns.
    if (!window) {
        baza::run_log::end(1);
        return 1;
    }
    window->show();
    // The event loop's own result is dropped: the window knows how the upgrade ended, so its
    // exitCode() and outcome() are read after the loop.
    app.exec();
    baza::run_log::end(window->exitCode(), window->outcome());
    return window->exitCode();
}
