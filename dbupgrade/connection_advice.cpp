/*
 * Turns a kind of connection trouble into a translated hint on what the operator can do about it,
 * and registers that function with the shared error reporting.
 */
#include "connection_advice.h"

#include <baza_ui/error_report.h>

namespace dbupgrade {

baza::OwnText connectionAdvice(baza::ClientTrouble trouble) {
    using baza::translate;
    switch (trouble) {
    case baza::ClientTrouble::Unreachable:
        return translate("dbupgrade",
                         "The server cannot be reached: start it (or correct the server in the "
                         "settings file) and start the upgrade again. The steps already done "
                         "stay done, and the next run goes on from there.");
    case baza::ClientTrouble::Lost:
        return translate("dbupgrade",
                         "The connection to the server was lost. The steps already done stay "
                         "done: start the upgrade again once the server runs, and it goes on "
                         "from where this run stopped.");
    case baza::ClientTrouble::Refused:
        return translate("dbupgrade",
                         "The server refused the account or its password: correct them in the "
                         "settings file and start the upgrade again. The steps already done "
                         "stay done, and the next run goes on from there.");
    // The one kind without a hint leaves the switch and gives the empty text. With no default
    // label, a compiler that checks enum switches can point at a newly added kind that has no case
    // yet.
    case baza::ClientTrouble::None:
        break;
    }
    return {};
}

// Both console commands call this before they open the connections, so the advice is in place if
// connecting fails.
void useConnectionAdvice() {
    baza::setClientErrorAdvice(&connectionAdvice);
}

} // namespace dbupgrade
