// A private X server (Xvfb) for tests that run a real program window, driven
// with xdotool. Xvfb picks a free display number itself, so that parallel runs
// cannot collide.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>

namespace baza::test {

class XvfbDisplay {
  public:
    XvfbDisplay();
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // False when Xvfb is not installed or did not come up; tests then skip.
    bool available() const { return !display_.empty(); }
    // ":N"
    const std::string& display() const { return display_; }

    // Runs a shell command line on this display (output dropped); its exit code.
    int run(const std::string& command) const;
    // The same, for its standard output up to the first newline.
    std::string firstLine(const std::string& command) const;
    // Whether the window `id` has the keyboard focus, waiting up to `seconds`.
    // Once it has, a key typed comes after the window's activation.
    bool waitForFocus(const std::string& id, int seconds) const;
    // The id of the first window whose name matches `namePattern`, waiting up
    // to `seconds` while `keepWaiting` says so; "" when none showed.
    std::string waitForWindow(
        const std::string& namePattern, int seconds,
        const std::function<bool()>& keepWaiting = [] { return true; }) const;

  private:
    pid_t pid_ = -1;
    std::string display_;
};

// Whether the Xvfb and xdotool binaries are on the PATH.
bool xvfbInstalled();
bool xdotoolInstalled();

} // namespace baza::test
