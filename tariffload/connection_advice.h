// What the operator is told after the client's own message when the server
// cannot be reached, the connection is lost or the account is refused during
// a tariff load.
#pragma once

#include <baza_data/db_error.h>
#include <baza_data/own_text.h>

namespace tariffload {

baza::OwnText connectionAdvice(baza::ClientTrouble trouble);

// Makes it the advice of every error this program reports.
void useConnectionAdvice();

} // namespace tariffload
