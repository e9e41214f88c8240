// What the operator is told after the client's own message when the server
// cannot be reached, the connection is lost or the account is refused in the
// editor: once the list is open the changes stay in the window and "запиши"
// tries again; before, the program has to be started again.
#pragma once

#include <baza_data/db_error.h>
#include <baza_data/own_text.h>

namespace personsedit {

baza::OwnText connectionAdvice(baza::ClientTrouble trouble, bool listOpen);

} // namespace personsedit
