/*
 * Formats an upgrade's progress: where it stands for the bar, how long a step took for the
 * console.
 */
#include "upgrade_progress.h"

#include "upgrade_steps.h"

#include <baza_data/own_text.h>

#include <cstdio>

namespace dbupgrade {

std::string progressText(const std::string& database, int position, std::string_view component) {
    // The total is the size of the `baza` pass whatever database is given.
    return database + " · " + std::to_string(position) + " / " + std::to_string(bazaPass().size()) +
           " · " + std::string(component);
}

baza::OwnText stepLine(const std::string& database, int position, std::string_view component,
                       double seconds, int ran) {
    // Two decimals are kept: 0.0234 gives "0.02 s".
    char time[32];
    std::snprintf(time, sizeof time, "%.2f s", seconds);
    // Both templates take the same four arguments in the same order.
    return (ran == 0 ? baza::translate("dbupgrade", "%1, step %2 (%3): in place, %4")
                     : baza::translate("dbupgrade", "%1, step %2 (%3): %4"))
        .arg(database)
        .arg(position)
        .arg(std::string(component))
        .arg(std::string(time));
}

} // namespace dbupgrade
