#include "step_line.h"

#include <cstdio>

namespace tariffload {

std::string stepLine(const std::string& database, const std::string& step,
                     const std::string& components, double seconds) {
    char time[32];
    std::snprintf(time, sizeof time, "%.2f s", seconds);
    return database + ", " + step + " (" + components + "): " + time;
}

} // namespace tariffload
