#include "connection_settings.h"

#include <cstdlib>

namespace baza {

ConnectionSettings ConnectionSettings::fromEnvironment() {
    ConnectionSettings s;
    if (const char* file = std::getenv("BAZA_TOOLS_CONFIG"); file && *file)
        s.optionFile = file;
    return s;
}

} // namespace baza
