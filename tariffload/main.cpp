// tariffload: loads the 2019 customs tariff into tarifi of baza and baza1,
// unattended, and ends when done.
#include "form1.h"

#include <error_report.h>

#include <QApplication>

#include <memory>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::unique_ptr<tariffload::TForm1> w;
    try {
        w = std::make_unique<tariffload::TForm1>();
    } catch (const std::exception& e) {
        baza::reportStartupError(e);
        return 1;
    }
    w->show();
    // Without a window manager nothing activates a new window; ask for it,
    // so that the activation event starts the load.
    w->activateWindow();
    return app.exec();
}
