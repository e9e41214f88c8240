// The start of a window program: its main window is created by `create`, and a
// failure while creating it (no connection, bad settings, a refused data file)
// is the start-up error, shown in its box and written to standard error, in
// the words of the error net (error_report.h).
#pragma once

#include <baza_ui/error_report.h>

#include <exception>
#include <memory>

namespace baza {

// The window, or null after the start-up error was reported.
template <class Create> auto createMainWindow(Create&& create) -> decltype(create()) {
    try {
        return create();
    } catch (const std::exception& error) {
        reportStartupError(error);
    } catch (...) {
        reportStartupError(unknownError());
    }
    return nullptr;
}

} // namespace baza
