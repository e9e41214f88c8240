// The console and the display as each platform has them: what the programs
// print to standard output and error, and whether a window can be opened.
#pragma once

#include <QByteArray>
#include <QString>

namespace baza {

// On Windows, when standard output or error is a console, switches that
// console to UTF-8 until the program ends, so that the text below shows as
// written in cmd.exe and PowerShell. Nothing elsewhere.
void prepareConsole();

// The bytes of `text` for standard output or error: UTF-8 on Windows (see
// prepareConsole), the locale's encoding elsewhere.
QByteArray consoleBytes(const QString& text);

// Whether a window system is there to open a window on: always on Windows;
// elsewhere when Qt's platform (QT_QPA_PLATFORM) or a display (DISPLAY,
// WAYLAND_DISPLAY) is named.
bool windowSystemNamed();

} // namespace baza
