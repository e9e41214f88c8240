// How errors reach the operator, for every window and every command of the
// programs: whatever was thrown is worded for the operator (errors of ours as
// they stand, anything else in our words, see operatorMessage), then shown in
// one message box with the critical icon and one OK button, or written on
// standard error by a command without a window. Tests install their own
// reporter to capture the text instead.
#pragma once

#include <baza_data/db_error.h>
#include <baza_data/operator_error.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <new>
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

// The message of `error` as the operator reads it, before its closing ".",
// with its English beside it for the run's log. An OperatorError (DbError, and
// each program's own errors) stands as it is. Anything else is put in our
// words: memory running out says so; any other exception (a C++ library's, a
// check of the program's own logic) would name internals that tell the
// operator nothing.
OwnText operatorMessage(const std::exception& error);

// What stands for a thrown value that is no std::exception: "Unknown error".
DbError unknownError();

// Calls `use` with what `thrown` holds: its std::exception, or unknownError()
// for a thrown value that is none; for a catch (...) that hands the error on.
template <class Use> decltype(auto) withThrown(const std::exception_ptr& thrown, Use&& use) {
    try {
        std::rethrow_exception(thrown);
    } catch (const std::exception& error) {
        return use(error);
    } catch (...) {
        return use(unknownError());
    }
}

// An error's message as the operator reads it: with its closing "." and, for a
// client error, the line of advice after it.
std::string shownError(const std::exception& error);

// An error that ended an event handler: box titled with the program's name.
void reportError(const std::exception& error);
// A failure while the main window was being created: "Application Error" box,
// and the same text on one line of standard error. An error that is not ours
// is named as the DbError that words it.
void reportStartupError(const std::exception& error);

namespace detail {
// The message of an error whose box (or the program's own ending) failed, on
// standard error; a fixed line when not even that can be made. Never throws.
void writeUnshown(const std::exception& error) noexcept;

template <class Ended> void endHandler(const std::exception& error, Ended& ended) noexcept {
    try {
        ended(error);
    } catch (...) {
        writeUnshown(error);
    }
}
} // namespace detail

// Runs an event handler; whatever leaves it is swallowed, as the application
// object does for every handler (an exception out of a function that Qt calls
// would end the program), and handed to `ended`: by default the error box,
// reportError; a program that does more (records it, ends the run) passes its
// own, which shows the box with reportError. A thrown value that is no
// std::exception arrives as unknownError(). When `ended` fails (the box could
// not be shown), the message goes to standard error. True when the handler ran
// through.
template <class Handler, class Ended = void (*)(const std::exception&)>
bool runHandler(Handler&& handler, Ended&& ended = reportError) noexcept {
    try {
        handler();
        return true;
    } catch (const std::exception& error) {
        detail::endHandler(error, ended);
    } catch (...) {
        try {
            const DbError unknown = unknownError();
            detail::endHandler(unknown, ended);
        } catch (...) {
            // Not even the words could be made.
            detail::writeUnshown(std::bad_alloc());
        }
    }
    return false;
}

} // namespace baza
