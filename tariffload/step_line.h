// The console's and the log's line for a step of a load that ended.
#pragma once

#include <baza_data/own_text.h>

#include <string>

namespace tariffload {

// "baza, merged (dopolna, dopolna1, c): 4.12 s"; `step` is already translated.
baza::OwnText stepLine(const std::string& database, const baza::OwnText& step,
                       const std::string& components, double seconds);

} // namespace tariffload
