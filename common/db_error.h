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

// The text of a client or server error as UTF-8, a client error in the words
// operators know from the MySQL client (Connector/C leaves "MySQL" out of the
// connect and lost-connection texts).
std::string classicClientText(unsigned code, const std::string& text);

} // namespace baza
