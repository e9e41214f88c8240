// personsedit: edits the persons (`lica`) of the database `baza`.
#include "persons_window.h"

#include <baza_ui/command_line.h>
#include <baza_ui/language.h>
#include <baza_ui/main_window.h>

#include <QApplication>

#include <memory>

int main(int argc, char** argv) {
    // Read before any application object exists: --help, --version and a
    // refused option need no display.
    baza::installLanguage();
    baza::CommandLine commandLine(
        QStringLiteral("personsedit"),
        baza::toQString(baza::translate("personsedit",
                                        "Edits the persons (lica) of the database baza: the "
                                        "users of the main application.")));
    if (const std::optional<int> done = commandLine.parse(argc, argv))
        return *done;
    if (!baza::displayAvailable(commandLine.programName()))
        return 1;

    QApplication app(argc, argv);
    baza::installLanguage();
    const auto w =
        baza::createMainWindow([] { return std::make_unique<personsedit::PersonsWindow>(); });
    if (!w)
        return 1;
    w->show();
    // Without a window manager nothing activates a new window by itself, and
    // the opening step waits for the activation.
    w->activateWindow();
    w->raise();
    return app.exec();
}
