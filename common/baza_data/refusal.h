// A start refused before it changed anything: another run holds the site, the
// application is still open. The operator may start again once the reason is
// gone, and a run's log records it as a refusal rather than an error. It is a
// DbError of ours (number 0), so that a program that does not tell the two
// apart reports it as any other error.
#pragma once

#include <baza_data/db_error.h>

namespace baza {

class Refusal : public DbError {
  public:
    explicit Refusal(const OwnText& text) : DbError(text) {}
};

} // namespace baza
