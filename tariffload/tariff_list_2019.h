// What makes a file the whole 2019 list rather than a cut-off copy: once loaded
// a database counts as loaded and a second start cannot mend it, so a copy that
// lacks lines, ends inside its last line or carries a VAT rate the 2019 list
// does not have is refused before anything is written.
#pragma once

#include "tariff_data.h"

namespace tariffload {

inline constexpr size_t tariffLines2019 = 10705;

// Raises baza::DbError naming the file, and the line where there is one. The
// data need keep no more than tariffLines2019 lines for it.
void requireWhole2019List(const TariffData& data);

} // namespace tariffload
