/*
 * Shows a message in a modal box, or hands it to a replacement function when one is set.
 */
#include "information_box.h"

#include <baza_ui/error_report.h>

#include <QMessageBox>
#include <QString>

#include <utility>

namespace dbupgrade {
namespace {

// A function-local static is built on first use, so a sink can be set at any time.
InformationSink& customSink() {
    static InformationSink sink;
    return sink;
}

} // namespace

void setInformationSink(InformationSink sink) {
    customSink() = std::move(sink);
}

void showInformation(const std::string& text) {
    if (customSink()) {
        customSink()(text);
        return;
    }
    // Only the box trims the text; a sink gets it unchanged.
    QMessageBox box(QMessageBox::Information, QString::fromStdString(baza::programTitle()),
                    QString::fromStdString(text).trimmed(), QMessageBox::Ok);
    box.exec();
}

} // namespace dbupgrade
