// An error of ours: its message is written for the operator and is shown as it
// stands (a text of ours in the operator's language, or the server's or the
// client's own message), its English kept beside it for logs. DbError is one;
// each program's own errors (a refused upgrade, a program file that cannot be
// replaced) derive from it as well. Whatever else is thrown is put in our words
// before an operator reads it (baza_ui's error_report.h).
#pragma once

#include <baza_data/own_text.h>

#include <stdexcept>
#include <string>

namespace baza {

class OperatorError : public std::runtime_error {
  public:
    // A message that is not translated: the server's or the client's own.
    explicit OperatorError(const std::string& message)
        : std::runtime_error(message), english_(message) {}
    // A text of ours: shown in the operator's language, kept in English too.
    explicit OperatorError(const OwnText& message)
        : std::runtime_error(message.shown()), english_(message.english()) {}

    // The message in English, for logs: what() is in the operator's language.
    const std::string& english() const { return english_; }

  private:
    std::string english_;
};

} // namespace baza
