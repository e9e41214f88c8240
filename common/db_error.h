// The one error type of the data layer: carries a message exactly as the server,
// the client library or the data layer gave it (never an error number).
#pragma once

#include <stdexcept>
#include <string>

namespace baza {

class DbError : public std::runtime_error {
public:
    explicit DbError(const std::string& message) : std::runtime_error(message) {}

    // Name shown in the start-up error box ("Exception DbError in module ...").
    static constexpr const char* className() { return "DbError"; }
};

// Connector/C words two client errors without "MySQL"; operators know them in
// the MySQL client's form (CR_SERVER_GONE_ERROR, CR_SERVER_LOST).
inline std::string classicClientText(unsigned code, const std::string& text) {
    if (code == 2006)
        return "MySQL server has gone away";
    if (code == 2013)
        return "Lost connection to MySQL server during query";
    return text;
}

} // namespace baza
