#include "xvfb_display.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace baza::test {

bool xvfbInstalled() {
    return std::system("command -v Xvfb >/dev/null 2>&1") == 0;
}

bool xdotoolInstalled() {
    return std::system("command -v xdotool >/dev/null 2>&1") == 0;
}

XvfbDisplay::XvfbDisplay() {
    if (!xvfbInstalled())
        return;
    int fds[2];
    if (pipe(fds) != 0)
        return;
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        // -noreset: by default the server resets when its last client leaves
        // and refuses connections meanwhile, which a program started right
        // after another one can run into.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten",
               "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (pid_ < 0) {
        close(fds[0]);
        return;
    }
    // Xvfb writes the display number and a newline once it accepts clients.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos && poll(&p, 1, 20000) > 0) {
        char buffer[16];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        number.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (const size_t end = number.find('\n'); end != std::string::npos && end > 0)
        display_ = ":" + number.substr(0, end);
}

int XvfbDisplay::run(const std::string& command) const {
    return std::system(("DISPLAY=" + display_ + " " + command + " >/dev/null 2>&1").c_str());
}

std::string XvfbDisplay::firstLine(const std::string& command) const {
    std::string found;
    if (FILE* out = popen(("DISPLAY=" + display_ + " " + command + " 2>/dev/null").c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, out))
            found += buffer;
        pclose(out);
    }
    return found.substr(0, found.find('\n'));
}

bool XvfbDisplay::waitForFocus(const std::string& id, int seconds) const {
    for (int i = 0; i < seconds * 5; ++i) {
        if (firstLine("xdotool getwindowfocus") == id)
            return true;
        usleep(200 * 1000);
    }
    return false;
}

std::string XvfbDisplay::waitForWindow(const std::string& namePattern, int seconds,
                                       const std::function<bool()>& keepWaiting) const {
    const std::string search = "DISPLAY=" + display_ + " xdotool search --onlyvisible --name '" +
                               namePattern + "' 2>/dev/null";
    for (int i = 0; i < seconds * 5 && keepWaiting(); ++i) {
        std::string found;
        if (FILE* out = popen(search.c_str(), "r")) {
            char buffer[64];
            while (fgets(buffer, sizeof buffer, out))
                found += buffer;
            pclose(out);
        }
        if (const size_t end = found.find('\n'); end != std::string::npos && end > 0)
            return found.substr(0, end);
        usleep(200 * 1000);
    }
    return "";
}

XvfbDisplay::~XvfbDisplay() {
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
}

} // namespace baza::test
