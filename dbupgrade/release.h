// The release that this program brings an installation to, as the version
// table records it.
#pragma once

#include <string_view>

namespace dbupgrade {

inline constexpr std::string_view kRelease = "19.11.04";

} // namespace dbupgrade
