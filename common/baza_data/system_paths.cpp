/*
 * Carries paths and environment values between the programs' UTF-8 text and the operating system,
 * with one set of functions for Windows and one for other systems. On Windows, text becomes UTF-16
 * for the wide calls, and two helpers lead back, one to UTF-8 and one to the code page, which
 * refuses any loss. clientFilePath() and clientReadsAsItIs() both rest on that second helper.
 * Elsewhere the bytes pass through unchanged.
 */
#include <baza_data/system_paths.h>

#include <baza_data/db_error.h>
#include <baza_data/own_text.h>

#include <cstdlib>
#include <fcntl.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include <vector>
#else
#include <unistd.h>
#endif

namespace baza {

#ifdef _WIN32

namespace {

// The first call measures, the second fills a buffer of that size. The length is passed
// explicitly, so no terminating zero is counted or written. A failed conversion gives an empty
// string.
std::string utf8(const std::wstring& text) {
    if (text.empty())
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                            n, nullptr, nullptr);
    return result;
}

// The text in the code page for non-Unicode programs, when it holds every
// character exactly (no best-fit letters, no "?").
std::optional<std::string> inCodePage(const std::wstring& text) {
    // The API rejects a length of zero, and the test of `n` below would then report empty text as
    // impossible to convert.
    if (text.empty())
        return std::string();
    BOOL lossy = FALSE;
    // `lossy` is set when a character had to be replaced by the default one. Under code page 1252
    // `é` passes, while a Cyrillic letter sets it.
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(),
                                      static_cast<int>(text.size()), nullptr, 0, nullptr, &lossy);
    if (n <= 0 || lossy)
        return std::nullopt;
    std::string result(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                        result.data(), n, nullptr, &lossy);
    return lossy ? std::nullopt : std::optional<std::string>(result);
}

} // namespace

std::string shownPath(const std::filesystem::path& path) {
    // Works on a copy because make_preferred() changes the path in place.
    return utf8(std::filesystem::path(path).make_preferred().wstring());
}

std::filesystem::path pathFromUtf8(const std::string& text) {
    if (text.empty())
        return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return std::filesystem::path(wide);
}

std::optional<std::string> environmentUtf8(const char* name) {
    // No path is meant here: pathFromUtf8() merely serves as the conversion from UTF-8 to wide
    // text.
    const std::wstring wideName = pathFromUtf8(name).wstring();
    const wchar_t* value = _wgetenv(wideName.c_str());
    return value ? std::optional<std::string>(utf8(value)) : std::nullopt;
}

// The caller closes the descriptor. Unless `flags` holds O_BINARY, the process default mode
// applies; in text mode CR LF reads as LF.
int openForReading(const std::string& utf8Path, int flags) {
    return _wopen(pathFromUtf8(utf8Path).c_str(), O_RDONLY | flags);
}

std::string clientFilePath(const std::string& utf8Path) {
    const std::wstring wide = pathFromUtf8(utf8Path).wstring();
    if (const auto narrow = inCodePage(wide))
        return *narrow;
    // This call counts the terminating zero, the second one does not: for `C:\DATA~1\x.cnf` they
    // give 16 and 15. Hence `m < n` means that the name fitted. Zero means failure, as for a file
    // that does not exist.
    const DWORD n = GetShortPathNameW(wide.c_str(), nullptr, 0);
    if (n > 0) {
        std::vector<wchar_t> buffer(n);
        const DWORD m = GetShortPathNameW(wide.c_str(), buffer.data(), n);
        // Without a short name the call may succeed and return the long one, so its answer must
        // pass the code page test too.
        if (m > 0 && m < n)
            if (const auto narrow = inCodePage(std::wstring(buffer.data(), m)))
                return *narrow;
    }
    throw DbError(translate("baza", "The settings file '%1' cannot be handed to the MySQL "
                                    "client: its path has letters that this system's code page "
                                    "for non-Unicode programs lacks, and no short (8.3) name. "
                                    "Keep the settings in a folder whose name has Latin letters "
                                    "only, and name it with BAZA_TOOLS_CONFIG")
                      .arg(shownPath(pathFromUtf8(utf8Path))));
}

// False does not mean that clientFilePath() will fail, as the short form may still serve.
bool clientReadsAsItIs(const std::string& utf8Path) {
    return inCodePage(pathFromUtf8(utf8Path).wstring()).has_value();
}

#else

std::string shownPath(const std::filesystem::path& path) {
    return path.string();
}

std::filesystem::path pathFromUtf8(const std::string& text) {
    return std::filesystem::path(text);
}

// A variable set to nothing gives an empty string, which callers can tell from nullopt for one
// that is not set.
std::optional<std::string> environmentUtf8(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

int openForReading(const std::string& utf8Path, int flags) {
    return ::open(utf8Path.c_str(), O_RDONLY | flags);
}

std::string clientFilePath(const std::string& utf8Path) {
    return utf8Path;
}

bool clientReadsAsItIs(const std::string&) {
    return true;
}

#endif

} // namespace baza
