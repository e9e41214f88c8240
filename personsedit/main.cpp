// personsedit: edits the persons (`lica`) of the database `baza`.
#include "form1.h"

#include <error_report.h>

#include <QApplication>

#include <memory>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::unique_ptr<personsedit::TForm1> w;
    try {
        w = std::make_unique<personsedit::TForm1>();
    } catch (const std::exception& e) {
        baza::reportStartupError(e);
        return 1;
    }
    w->show();
    // Without a window manager nothing activates a new window by itself, and
    // the opening step waits for the activation.
    w->activateWindow();
    w->raise();
    return app.exec();
}
