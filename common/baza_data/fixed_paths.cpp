/*
 * Turns fixed drive c: paths into paths of the running system and puts one file in another's
 * place, with separate bodies for Windows and for other systems. localPath builds on the folder
 * passed to it, as driveC gives it; on Windows both leave their extra arguments unused.
 * replacementObstacle only looks, so replaceFile can still fail after it found nothing, and its
 * result must be tested too. Both return a reason as text, or nullopt.
 */
#include <baza_data/fixed_paths.h>

#include <baza_data/own_text.h>

#include <system_error>

#ifdef _WIN32
#include <windows.h>

#include <restartmanager.h>

#include <vector>
#else
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#endif

namespace baza {

#ifdef _WIN32

namespace {

// Asks for the size first, then converts into a string of that size. `length` counts wide
// characters without a terminator. Length 0 returns early because WideCharToMultiByte treats it as
// an error.
std::string utf8(const wchar_t* text, int length) {
    if (length == 0)
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text, length, result.data(), n, nullptr, nullptr);
    return result;
}

// The system's text for an error code, without its closing full stop.
std::string systemText(DWORD code) {
    wchar_t* buffer = nullptr;
    // The system allocates the text and stores its address through the cast pointer, so LocalFree
    // must release it. IGNORE_INSERTS leaves placeholders such as %1 alone, since no arguments are
    // passed for them.
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = n ? utf8(buffer, static_cast<int>(n)) : std::string();
    if (buffer)
        LocalFree(buffer);
    // "Access is denied." with its line break becomes "Access is denied", fit to stand inside a
    // longer sentence. If nothing is left, the number takes its place.
    while (!text.empty() &&
           (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    if (text.empty())
        text = translate("baza", "Windows error %1").arg(static_cast<unsigned long>(code)).shown();
    return text;
}

// The programs that hold `file`, as the Restart Manager knows them; empty
// when it knows none or cannot tell.
std::vector<std::string> holdersOf(const std::filesystem::path& file) {
    DWORD session = 0;
    WCHAR key[CCH_RM_SESSION_KEY + 1] = {};
    if (RmStartSession(&session, 0, key) != ERROR_SUCCESS)
        return {};
    std::vector<std::string> names;
    LPCWSTR files[] = {file.c_str()};
    // From here on no path returns early, so RmEndSession closes the session whatever fails.
    if (RmRegisterResources(session, 1, files, 0, nullptr, 0, nullptr) == ERROR_SUCCESS) {
        std::vector<RM_PROCESS_INFO> found(8);
        UINT needed = 0;
        UINT count = static_cast<UINT>(found.size());
        DWORD reasons = 0;
        // Room for 8 programs is tried first. With 11 holders the call answers ERROR_MORE_DATA and
        // sets needed to 11, so the list grows to 11 and is asked for once more. If that fails
        // too, names stays empty.
        DWORD result = RmGetList(session, &needed, &count, found.data(), &reasons);
        if (result == ERROR_MORE_DATA) {
            found.resize(needed);
            count = needed;
            result = RmGetList(session, &needed, &count, found.data(), &reasons);
        }
        if (result == ERROR_SUCCESS)
            for (UINT i = 0; i < count && i < found.size(); ++i)
                names.push_back(
                    utf8(found[i].strAppName, static_cast<int>(wcslen(found[i].strAppName))) + " " +
                    translate("baza", "(process %1)")
                        .arg(static_cast<unsigned long>(found[i].Process.dwProcessId))
                        .shown());
    }
    RmEndSession(session);
    return names;
}

// Whether the file can be opened with `access` while others keep theirs; the
// system's reason when not.
std::optional<std::string> openingRefused(const std::filesystem::path& file, DWORD access) {
    // Sharing everything keeps this handle from causing a share conflict by its own limits.
    // OPEN_EXISTING keeps the trial from creating a file.
    const HANDLE handle =
        CreateFileW(file.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return systemText(GetLastError());
    CloseHandle(handle);
    return std::nullopt;
}

} // namespace

std::filesystem::path driveC(const std::optional<std::string>&, const std::optional<std::string>&) {
    return std::filesystem::path(L"c:\\");
}

std::filesystem::path localPath(std::string_view windowsPath, const std::filesystem::path&) {
    // The fixed paths are ASCII, so the narrow form needs no code page.
    return std::filesystem::path(std::wstring(windowsPath.begin(), windowsPath.end()));
}

std::optional<std::string> replacementObstacle(const std::filesystem::path& from,
                                               const std::filesystem::path& to) {
    // The reasons run from the plainest to the most general: folder, read-only, programs by name,
    // then the system's words from a trial opening. When the attributes cannot be read, as for a
    // missing `to`, only `from` is tested.
    const DWORD attributes = GetFileAttributesW(to.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            return translate("baza", "it is a folder").shown();
        if (attributes & FILE_ATTRIBUTE_READONLY)
            return translate("baza", "it is read-only").shown();
        if (const auto holders = holdersOf(to); !holders.empty()) {
            std::string names;
            for (size_t i = 0; i < holders.size(); ++i)
                names += (i ? ", " : "") + holders[i];
            return translate("baza", "it is in use by %1").arg(names).shown();
        }
        // A running program's file, or one opened without delete sharing,
        // cannot be written or deleted; the move needs both.
        if (const auto refused = openingRefused(to, DELETE | GENERIC_WRITE))
            return *refused;
    }
    if (const auto refused = openingRefused(from, DELETE))
        return translate("baza", "the staged file cannot be moved: %1").arg(*refused).shown();
    return std::nullopt;
}

std::optional<std::string> replaceFile(const std::filesystem::path& from,
                                       const std::filesystem::path& to) {
    // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of becoming a copy and
    // a delete. WRITE_THROUGH holds the return until the move is on the disk.
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return std::nullopt;
    return systemText(GetLastError());
}

#else

std::filesystem::path driveC(const std::optional<std::string>& winePrefix,
                             const std::optional<std::string>& home) {
    // An empty WINEPREFIX counts as not set. With home /home/u the result is
    // /home/u/.wine/drive_c.
    if (winePrefix && !winePrefix->empty())
        return std::filesystem::path(*winePrefix) / "drive_c";
    return std::filesystem::path(home.value_or("")) / ".wine" / "drive_c";
}

std::filesystem::path localPath(std::string_view windowsPath, const std::filesystem::path& driveC) {
    std::string_view rest = windowsPath;
    if (rest.size() >= 3 && (rest[0] == 'c' || rest[0] == 'C') && rest[1] == ':' && rest[2] == '\\')
        rest.remove_prefix(3);
    std::filesystem::path result = driveC;
    size_t start = 0;
    // Splits at backslashes and drops empty parts: c:\Data\a.db under /w gives /w/Data/a.db. The
    // last part sets start to size + 1, which ends the loop.
    while (start <= rest.size()) {
        size_t end = rest.find('\\', start);
        if (end == std::string_view::npos)
            end = rest.size();
        if (end > start)
            result /= std::string(rest.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

std::optional<std::string> replacementObstacle(const std::filesystem::path& from,
                                               const std::filesystem::path& to) {
    std::error_code error;
    // The error_code form does not throw; a missing `to` simply counts as no folder.
    if (std::filesystem::is_directory(to, error))
        return translate("baza", "it is a folder").shown();
    // rename(2) needs to write both folders (they are one here).
    for (const auto& folder : {to.parent_path(), from.parent_path()})
        if (::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) != 0)
            return translate("baza", "its folder cannot be changed: %1")
                .arg(std::strerror(errno))
                .shown();
    return std::nullopt;
}

std::optional<std::string> replaceFile(const std::filesystem::path& from,
                                       const std::filesystem::path& to) {
    // rename(2) replaces the old file atomically or leaves both untouched.
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return std::nullopt;
    return std::string(std::strerror(errno));
}

#endif

} // namespace baza
