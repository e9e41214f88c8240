// A private X server (Xvfb) for tests that run a real program window. Xvfb
// picks a free display number itself, so that parallel runs cannot collide.
#pragma once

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

  private:
    pid_t pid_ = -1;
    std::string display_;
};

// Whether the Xvfb binary is on the PATH.
bool xvfbInstalled();

} // namespace baza::test
