// How far an upgrade has got, as the window's bar and the console say it.
#pragma once

#include <baza_data/own_text.h>

#include <string>
#include <string_view>

namespace dbupgrade {

// The bar's text while a statement runs: "baza · 10 / 27 · alterupravitel",
// the database, the step's place among the steps of the `baza` pass and the
// component.
std::string progressText(const std::string& database, int position, std::string_view component);

// The console's line for a step that ended, without its line end:
// "baza, step 10 (alterupravitel): 0.02 s", with "in place, " before the
// seconds when none of its statements had to run.
baza::OwnText stepLine(const std::string& database, int position, std::string_view component,
                       double seconds, int ran);

} // namespace dbupgrade
