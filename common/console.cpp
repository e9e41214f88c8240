/*
 * Gives printed text the encoding its console expects and tells whether a display is named. On
 * Windows prepareConsole() switches the console to UTF-8 and keeps the old code page for
 * restoreConsole() at exit; elsewhere the locale's encoding is used and nothing is switched.
 */
#include "console.h"

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#endif

namespace baza {

#ifdef _WIN32

namespace {
// Stays 0 until prepareConsole() has switched the console, so it also tells whether there is
// anything to put back.
UINT originalOutputCodePage = 0;

void restoreConsole() {
    if (originalOutputCodePage != 0)
        SetConsoleOutputCP(originalOutputCodePage);
}

// GetConsoleMode() fails for a file or a pipe, which is how redirected output is told apart.
bool isConsole(FILE* stream) {
    DWORD mode = 0;
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}
} // namespace

void prepareConsole() {
    if (originalOutputCodePage != 0 || !(isConsole(stdout) || isConsole(stderr)))
        return;
    const UINT current = GetConsoleOutputCP();
    if (current == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8))
        return;
    // The console outlives the program (it is cmd.exe's or PowerShell's).
    originalOutputCodePage = current;
    std::atexit(restoreConsole);
}

QByteArray consoleBytes(const QString& text) {
    return text.toUtf8();
}

bool windowSystemNamed() {
    return true;
}

#else

void prepareConsole() {}

QByteArray consoleBytes(const QString& text) {
    return text.toLocal8Bit();
}

bool windowSystemNamed() {
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

#endif

} // namespace baza
