// The console and the display as each platform has them: what the programs
// print to standard output and error, and whether a window can be opened.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <string_view>

namespace baza {

// On Windows, makes std::cout and std::cerr write to a console with
// WriteConsoleW, so that Cyrillic reads right whatever the console's code page
// (866, 1251, 65001); redirected to a file or a pipe, both carry UTF-8.
// Nothing elsewhere.
void prepareConsole();

// Writes UTF-8 text to standard output or error as prepareConsole says, and
// flushes it.
void writeText(std::FILE* stream, std::string_view utf8);

// The bytes of `text` for writeText: UTF-8 on Windows, the locale's encoding
// elsewhere.
QByteArray consoleBytes(const QString& text);

// Whether a window system is there to open a window on: always on Windows;
// elsewhere when Qt's platform (QT_QPA_PLATFORM) or a display (DISPLAY,
// WAYLAND_DISPLAY) is named.
bool windowSystemNamed();

} // namespace baza
