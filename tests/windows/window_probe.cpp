// Asks a window every INTERVAL ms whether its program answers, as Windows
// itself does before it turns a window into a "(Not Responding)" ghost:
// SendMessageTimeout with WM_NULL and SMTO_ABORTIFHUNG. Waits up to 60 s for
// a window with the caption TITLE, asks until it goes away (or SECONDS pass),
// and prints "pings N answered M longest_ms X unanswered_ms Y": the longest of
// the replies that came, and how long the last ping waited when no reply came
// before the window went away (a program that closes its window, or one that
// never answered again); then each reply that took longer than 250 ms
// ("slow AT-MS REPLY-MS", AT counted from the window found), and for a last
// ping without a reply the clock time it was sent ("unanswered_sent_unix_ms
// T", milliseconds since 1970), to set beside the program's run log.
//
//   window_probe TITLE [INTERVAL-MS [SECONDS]]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

double nowMs() {
    LARGE_INTEGER frequency, count;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&count);
    return 1000.0 * static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The system clock, in milliseconds since 1970.
double unixMs() {
    FILETIME t;
    GetSystemTimeAsFileTime(&t);
    const unsigned long long since1601 =
        (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    return static_cast<double>(since1601 - 116444736000000000ULL) / 10000.0;
}

} // namespace

// The wide arguments (-municode), so that a Cyrillic title arrives whole
// whatever the ANSI code page.
int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_probe TITLE [INTERVAL-MS [SECONDS]]\n");
        return 64;
    }
    const std::wstring title = argv[1];
    const int interval = argc > 2 ? static_cast<int>(std::wcstol(argv[2], nullptr, 10)) : 200;
    const double limit = (argc > 3 ? std::wcstod(argv[3], nullptr) : 120) * 1000.0;
    const double start = nowMs();
    HWND window = nullptr;
    while (!window && nowMs() - start < 60000) {
        window = FindWindowW(nullptr, title.c_str());
        if (!window)
            Sleep(50);
    }
    if (!window) {
        std::printf("no window\n");
        return 1;
    }
    int pings = 0;
    int answeredPings = 0;
    double longest = 0;
    double unanswered = 0;
    double unansweredSent = 0;
    std::string slow;
    const double found = nowMs();
    while (IsWindow(window) && nowMs() - start < limit) {
        const double sent = nowMs();
        const double sentClock = unixMs();
        DWORD_PTR result = 0;
        // Asked again and again in short turns, so that a window that goes
        // away is seen: a reply is the first turn that answers.
        bool answered = false;
        while (!answered && IsWindow(window) && nowMs() - start < limit) {
            answered = SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_NORMAL,
                                           250, &result) != 0;
            // A window Windows already takes for hung is refused at once.
            if (!answered)
                Sleep(10);
        }
        const double reply = nowMs() - sent;
        ++pings;
        if (!answered) {
            unanswered = reply;
            unansweredSent = sentClock;
            break;
        }
        ++answeredPings;
        if (reply > longest)
            longest = reply;
        if (reply > 250) {
            char line[64];
            std::snprintf(line, sizeof line, "slow %.0f %.1f\n", sent - found, reply);
            slow += line;
        }
        const double next = sent + interval;
        while (nowMs() < next)
            Sleep(10);
    }
    std::printf("pings %d answered %d longest_ms %.1f unanswered_ms %.1f\n%s", pings, answeredPings,
                longest, unanswered, slow.c_str());
    if (unansweredSent > 0)
        std::printf("unanswered_sent_unix_ms %.0f\n", unansweredSent);
    return 0;
}
