// A start refused before it changed anything: another run holds the site, the
// application is still open. The operator may start again once the reason is
// gone, and a run's log that tells the two apart records it as a refusal
// rather than an error; shown, it is an error of ours like any other.
#pragma once

#include <baza_data/operator_error.h>

namespace baza {

class Refusal : public OperatorError {
  public:
    explicit Refusal(const OwnText& text) : OperatorError(text) {}
};

} // namespace baza
