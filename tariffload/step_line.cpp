/*
 * Builds the report of one ended step as translatable text, fixing the seconds to two decimals
 * first, so that 4.1234 is shown as 4.12.
 */
#include "step_line.h"

#include <cstdio>

namespace tariffload {

baza::OwnText stepLine(const std::string& database, const baza::OwnText& step,
                       const std::string& components, double seconds) {
    char time[32];
    std::snprintf(time, sizeof time, "%.2f", seconds);
    return baza::translate("tariffload", "%1, %2 (%3): %4 s")
        .arg(database)
        .arg(step)
        .arg(components)
        .arg(std::string(time));
}

} // namespace tariffload
