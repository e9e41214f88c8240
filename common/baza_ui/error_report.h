// How errors reach the operator: one message box with the critical icon and one
// OK button. Tests install their own reporter to capture the text instead.
#pragma once

#include <baza_data/db_error.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

namespace baza {

using Reporter = std::function<void(const std::string& title, const std::string& text)>;

// Replaces the message box; an empty function restores it.
void setReporter(Reporter reporter);

// The message as a handler's error box shows it: "." appended when the last
// character sorts after "." (a letter or digit, for instance).
std::string withClosingDot(const std::string& message);

// The start-up error text:
// "Exception <class> in module <module> at <8 hex digits>.\r\n<message>[.]\r\n".
std::string applicationErrorText(const std::string& className, const std::string& module,
                                 std::uint32_t address, const std::string& message);

// The program's file name without its directory ("dbupgrade"), and the title
// of its error boxes, the same without an extension.
std::string moduleFileName();
std::string programTitle();

// The line of ours that follows the client's own message when an operator meets
// one of its errors (see ClientTrouble): what it means and what to do. Each
// program says what becomes of its work; without one, nothing is added.
using ClientErrorAdvice = std::function<OwnText(ClientTrouble trouble)>;
void setClientErrorAdvice(ClientErrorAdvice advice);

// The advice for `error`, empty when there is none.
std::string adviceFor(const std::exception& error);

// An error's message as the operator reads it: with its closing "." and, for a
// client error, the line of advice after it.
std::string shownError(const std::exception& error);

// An error that ended an event handler: box titled with the program's name.
void reportError(const std::exception& error);
// A failure while the main window was being created: "Application Error" box,
// and the same text on one line of standard error.
void reportStartupError(const std::exception& error);

// Reports what left an event handler (`error`, or null for a thrown value that
// is no std::exception); when the box itself fails, the text goes to standard
// error. Never throws.
void reportHandlerError(const std::exception* error) noexcept;

// Runs an event handler; whatever leaves it is reported and swallowed, as the
// application object does for every handler: an exception out of a function
// that Qt calls would end the program.
template <class Handler> void runHandler(Handler&& handler) noexcept {
    try {
        handler();
    } catch (const std::exception& error) {
        reportHandlerError(&error);
    } catch (...) {
        reportHandlerError(nullptr);
    }
}

} // namespace baza
