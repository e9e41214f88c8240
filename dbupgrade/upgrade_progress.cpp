#include "upgrade_progress.h"

#include "upgrade_sequence.h"

#include <cstdio>

namespace dbupgrade {

std::string progressText(const std::string& database, int position, std::string_view component) {
    return database + " · " + std::to_string(position) + " / " +
           std::to_string(bazaPass().size()) + " · " + std::string(component);
}

std::string stepLine(const std::string& database, int position, std::string_view component,
                     double seconds, int ran) {
    char time[32];
    std::snprintf(time, sizeof time, "%.2f s", seconds);
    return database + ", step " + std::to_string(position) + " (" + std::string(component) +
           "): " + (ran == 0 ? "in place, " : "") + time;
}

} // namespace dbupgrade
