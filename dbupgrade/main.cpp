// dbupgrade: brings `baza` (and `baza1`) to release 19.11.04.
#include "upgrade_window.h"

#include <error_report.h>

#include <QApplication>

#include <exception>
#include <memory>

int main(int argc, char** argv) {
    // The window is laid out in device pixels and is not scaled to the screen.
    if (qEnvironmentVariableIsEmpty("QT_ENABLE_HIGHDPI_SCALING"))
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    std::unique_ptr<dbupgrade::TForm1> w;
    try {
        w = std::make_unique<dbupgrade::TForm1>();
    } catch (const std::exception& e) {
        baza::reportStartupError(e);
        return 1;
    }
    w->show();
    return app.exec();
}
