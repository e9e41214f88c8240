/*
 * Words exceptions for the operator and brings the words to a reporter, a message box or standard
 * error. operatorMessage chooses the text and adviceFor a further line for client errors;
 * reportError and reportStartupError build their own layouts from these and both end in show. The
 * start-up path also records the English text in the run's log. The reporter and the advice are
 * shared by the whole process and stay in force until set again.
 */
#include <baza_ui/error_report.h>

#include <baza_data/db_error.h>
#include <baza_data/run_log.h>
#include <baza_ui/console.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QString>

#include <cctype>
#include <cstdio>
#include <new>
#include <typeinfo>
#include <utility>

namespace baza {
namespace {

// A static inside the function is made on first use, so a setter may be called even while other
// static objects are still being constructed.
Reporter& customReporter() {
    static Reporter reporter;
    return reporter;
}

ClientErrorAdvice& clientErrorAdvice() {
    static ClientErrorAdvice advice;
    return advice;
}

void show(const std::string& title, const std::string& text) {
    if (customReporter()) {
        customReporter()(title, text);
        return;
    }
    // The cast gives null both without an application object and with a plain QCoreApplication;
    // neither can show a widget.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        writeText(stderr, title + ": " + text + "\n");
        return;
    }
    QString shown = QString::fromStdString(text);
    // The start-up text has "\r\n" line ends and finishes with one; the box gets plain line breaks
    // and no empty last line.
    shown.replace("\r\n", "\n");
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(title), shown.trimmed(),
                    QMessageBox::Ok);
    box.exec();
}

std::string classNameOf(const std::exception& error) {
    // An error that is not ours is shown as the DbError that words it.
    if (dynamic_cast<const DbError*>(&error) || !dynamic_cast<const OperatorError*>(&error))
        return DbError::className();
    std::string name = typeid(error).name();
    // Itanium-mangled names of std:: types read "St13runtime_error".
    size_t i = 0;
    while (i < name.size() && !std::isdigit(static_cast<unsigned char>(name[i])))
        ++i;
    size_t digits = i;
    while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits])))
        ++digits;
    // Skips up to and over the first run of digits: "St13runtime_error" becomes "runtime_error". A
    // name without digits, or with nothing after them, is kept whole.
    return digits < name.size() ? name.substr(digits) : name;
}

} // namespace

void setReporter(Reporter reporter) {
    customReporter() = std::move(reporter);
}

std::string withClosingDot(const std::string& message) {
    // "Failed" gets a dot, "Failed." and "(none)" do not, as ")" sorts before ".". The cast
    // matters for UTF-8: the last byte of a Cyrillic letter is 0x80 or more and would be negative
    // as a signed char.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

std::string applicationErrorText(const std::string& className, const std::string& module,
                                 std::uint32_t address, const std::string& message) {
    // Eight digits and the terminating null; 0x4A2F is written as 00004A2F.
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08X", address);
    std::string text =
        "Exception " + className + " in module " + module + " at " + hex + ".\r\n" + message;
    // Stricter than withClosingDot: anything but a final "." gets one, an empty message too.
    if (message.empty() || message.back() != '.')
        text += ".";
    return text + "\r\n";
}

std::string moduleFileName() {
    // The path is known only through an application object, so a fixed name stands in before there
    // is one.
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString();
    return "baza-tools";
}

std::string programTitle() {
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
    return "baza-tools";
}

void setClientErrorAdvice(ClientErrorAdvice advice) {
    clientErrorAdvice() = std::move(advice);
}

std::string adviceFor(const std::exception& error) {
    const auto* dbError = dynamic_cast<const DbError*>(&error);
    // Only a DbError carries a client code to look up; other errors, or a program that set no
    // advice, give an empty string.
    if (!dbError || !clientErrorAdvice())
        return {};
    const ClientTrouble trouble = clientTroubleOf(dbError->code());
    if (trouble == ClientTrouble::None)
        return {};
    return clientErrorAdvice()(trouble).shown();
}

OwnText operatorMessage(const std::exception& error) {
    // Tested first, so that an error of ours keeps its own words, English and shown side by side.
    if (const auto* ours = dynamic_cast<const OperatorError*>(&error))
        return OwnText(ours->english(), ours->what());
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return translate("baza", "Not enough memory: the program cannot go on");
    return translate("baza", "Internal error of the program; nothing more is known of it");
}

DbError unknownError() {
    return DbError(translate("baza", "Unknown error"));
}

std::string shownError(const std::exception& error) {
    // The dot closes the message alone; advice follows on its own line just as its program worded
    // it.
    std::string text = withClosingDot(operatorMessage(error).shown());
    if (const std::string advice = adviceFor(error); !advice.empty())
        text += "\n" + advice;
    return text;
}

void reportError(const std::exception& error) {
    show(programTitle(), shownError(error));
}

namespace detail {

// The box could not be shown (no memory, a reporter that failed).
void writeUnshown(const std::exception& error) noexcept {
    try {
        writeText(stderr, operatorMessage(error).shown() + "\n");
    } catch (...) {
        // Not even the words could be made: a fixed line, in English.
        std::fputs("An error could not be shown\n", stderr);
    }
}

} // namespace detail

void reportStartupError(const std::exception& error) {
    // The place in the caller this function returns to, not where the error was thrown; on a
    // 64-bit system only the low 32 bits are kept, to fit the eight digits.
    const auto address =
        static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)));
    const OwnText message = operatorMessage(error);
    std::string text =
        applicationErrorText(classNameOf(error), moduleFileName(), address, message.shown());
    // Logged before the box opens, since the box holds this function until it is closed.
    run_log::error(message.english());
    // The box's form stays as it is; our line of advice follows it.
    if (const std::string advice = adviceFor(error); !advice.empty())
        text += advice + "\r\n";
    // Also on standard error, so that logs and scripts of an unattended run see it.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) || customReporter()) {
        QString line = QString::fromStdString(text);
        line.replace("\r\n", " ");
        writeText(stderr, moduleFileName() + ": " + line.trimmed().toStdString() + "\n");
    }
    show("Application Error", text);
}

} // namespace baza
