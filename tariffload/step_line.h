// The console's and the log's line for a step of a load that ended.
#pragma once

#include <string>

namespace tariffload {

// "baza, merged (dopolna, dopolna1, c): 4.12 s"
std::string stepLine(const std::string& database, const std::string& step,
                     const std::string& components, double seconds);

} // namespace tariffload
