// tariffload --run: the same load as the window's, without a window and
// without a display, for roll-outs that run it as a service or over ssh.
// Messages go to standard error and no box is ever shown.
#pragma once

#include "tariff_list_location.h"

#include <ostream>

namespace tariffload {

// Exit codes of --run, matching dbupgrade's: 0 when every database is loaded
// (now or before), 1 on any failure (a refused list file or settings file,
// another load running, an error during the load), 2 when the server cannot
// be reached (no connection could be made).
inline constexpr int runLoaded = 0;
inline constexpr int runFailed = 1;
inline constexpr int runNoServer = 2;

// Reads and checks the list, connects, loads; one line per database on `out`
// at the end ("baza: 2019 tariff loaded" or "... already loaded"), the error's
// message on `err`. Needs the application object (for the data folder).
int runCommand(const ListChoice& choice, std::ostream& out, std::ostream& err);

} // namespace tariffload
