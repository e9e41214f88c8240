/*
 * Puts UTF-8 text on standard output and error so that it reads right on a Windows console and
 * passes unchanged into a file or pipe. On Windows a stream is first asked whether a console
 * stands behind it; if so, text is turned into UTF-16 and written to the console directly,
 * otherwise its bytes go out as they are. The C++ streams reach the same path through a buffer
 * that prepareConsole puts under them. Elsewhere bytes are written as given, so consoleBytes has
 * to encode them first.
 */
#include <baza_ui/console.h>

#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include <iostream>
#include <streambuf>
#endif

namespace baza {

#ifdef _WIN32

namespace {

// The console behind a stream, or null when it goes to a file or a pipe.
HANDLE consoleOf(std::FILE* stream) {
    DWORD mode = 0;
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    // GetConsoleMode fails for a file or a pipe, which is how a redirected stream is told from a
    // console.
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr || !GetConsoleMode(handle, &mode))
        return nullptr;
    return handle;
}

// How many leading bytes of `text` are whole UTF-8 characters.
size_t wholeCharacters(std::string_view text) {
    // Steps back over continuation bytes (10xxxxxx) to the last lead byte and compares the length
    // it announces with what is there. "a" followed by a lone D0 gives 1, as D0 wants two bytes;
    // with its second byte present all 3 count. Malformed tails count as whole, so they are not
    // held back forever.
    size_t end = text.size();
    size_t back = 0;
    while (back < 4 && back < end &&
           (static_cast<unsigned char>(text[end - 1 - back]) & 0xC0) == 0x80)
        ++back;
    if (back < end) {
        const auto lead = static_cast<unsigned char>(text[end - 1 - back]);
        const size_t length = lead < 0x80    ? 1
                              : lead >= 0xF0 ? 4
                              : lead >= 0xE0 ? 3
                              : lead >= 0xC0 ? 2
                                             : 1;
        if (length > back + 1)
            return end - 1 - back;
    }
    return end;
}

void writeConsole(HANDLE console, std::string_view utf8) {
    if (utf8.empty())
        return;
    // The first call only measures. The length is passed explicitly, so no terminating null is
    // needed or counted.
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (n <= 0)
        return;
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    DWORD written = 0;
    WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

// A stream buffer that hands whole UTF-8 characters to the console.
class ConsoleBuffer : public std::streambuf {
  public:
    explicit ConsoleBuffer(HANDLE console) : console_(console) {}

  protected:
    // No put area is ever set, so each single character arrives here, and longer runs in xsputn;
    // both only collect until sync.
    int_type overflow(int_type c) override {
        if (c != traits_type::eof())
            pending_.push_back(static_cast<char>(c));
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        pending_.append(s, static_cast<size_t>(n));
        return n;
    }
    int sync() override {
        const size_t whole = wholeCharacters(pending_);
        writeConsole(console_, std::string_view(pending_).substr(0, whole));
        // The start of a split character stays for the next flush, when its remaining bytes may
        // have come.
        pending_.erase(0, whole);
        return 0;
    }

  private:
    HANDLE console_;
    std::string pending_;
};

void toConsole(std::ostream& stream, std::FILE* file) {
    if (const HANDLE console = consoleOf(file)) {
        // Empties the old buffer before it is replaced, so that earlier output keeps its place.
        stream.flush();
        // Never freed: the streams are flushed at exit, after static objects go.
        stream.rdbuf(new ConsoleBuffer(console));
        // Flushes after each output operation, which is what calls sync; without it text would
        // wait in pending_.
        stream.setf(std::ios::unitbuf);
    }
}

bool prepared = false;

} // namespace

void prepareConsole() {
    if (prepared)
        return;
    // A second pass would put new buffers over the first ones and lose any bytes still pending
    // there.
    prepared = true;
    toConsole(std::cout, stdout);
    toConsole(std::cerr, stderr);
}

void writeText(std::FILE* stream, std::string_view utf8) {
    if (const HANDLE console = consoleOf(stream)) {
        // Text already waiting in the C stream must come out before the direct console write
        // overtakes it.
        std::fflush(stream);
        writeConsole(console, utf8);
        return;
    }
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
    std::fflush(stream);
}

QByteArray consoleBytes(const QString& text) {
    return text.toUtf8();
}

bool windowSystemNamed() {
    return true;
}

#else

void prepareConsole() {}

void writeText(std::FILE* stream, std::string_view utf8) {
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
    std::fflush(stream);
}

QByteArray consoleBytes(const QString& text) {
    return text.toLocal8Bit();
}

bool windowSystemNamed() {
    // A variable set to an empty string counts as not set.
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

#endif

} // namespace baza
