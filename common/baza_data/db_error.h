// The one error type of the data layer: carries a message for the operator
// (the server's text in UTF-8, a client text in the words of the MySQL client,
// or a text of ours in the operator's language, its English kept beside it)
// and the server's or client's error number, so that callers test the number,
// never the text.
#pragma once

#include <baza_data/operator_error.h>
#include <baza_data/own_text.h>

#include <stdexcept>
#include <string>

namespace baza {

class DbError : public OperatorError {
  public:
    explicit DbError(const std::string& message, unsigned code = 0)
        : OperatorError(message), code_(code) {}
    // A text of ours: shown in the operator's language, kept in English too.
    explicit DbError(const OwnText& message, unsigned code = 0)
        : OperatorError(message), code_(code) {}

    // The server's or client's error number; 0 for an error of our own.
    unsigned code() const { return code_; }

    // Name shown in the start-up error box ("Exception DbError in module ...").
    static constexpr const char* className() { return "DbError"; }

  private:
    unsigned code_;
};

// Server error numbers that callers act on.
namespace server_error {
constexpr unsigned kNoSuchTable = 1146;
constexpr unsigned kNoSuchColumn = 1054;
constexpr unsigned kLockWaitTimeout = 1205;
constexpr unsigned kDuplicateKey = 1062;
} // namespace server_error

// The client errors that an operator meets: the server cannot be reached, the
// connection was lost or the server went away, the account or its password
// was refused.
enum class ClientTrouble { None, Unreachable, Lost, Refused };
ClientTrouble clientTroubleOf(unsigned code);

// The text of a client or server error (cp1251, as Connector/C gives it) as
// UTF-8; a client error in the words operators know from the MySQL client
// (Connector/C leaves "MySQL" out of the connect and lost-connection texts),
// the rest as it came.
std::string classicClientText(unsigned code, const std::string& text);

} // namespace baza
