/*
 * Puts each kind of connection trouble into one sentence for the operator, and hands that mapping
 * to the shared error reporting as a function pointer.
 */
#include "connection_advice.h"

#include <baza_ui/error_report.h>

namespace tariffload {

baza::OwnText connectionAdvice(baza::ClientTrouble trouble) {
    using baza::translate;
    // Without a default label, a compiler that checks enum switches can point out a new enumerator
    // left without advice.
    switch (trouble) {
    case baza::ClientTrouble::Unreachable:
        return translate("tariffload",
                         "The server cannot be reached: start it (or correct the server in the "
                         "settings file) and start tariffload again.");
    case baza::ClientTrouble::Lost:
        return translate("tariffload", "The connection to the server was lost: start tariffload "
                                       "again once the server runs.");
    case baza::ClientTrouble::Refused:
        return translate("tariffload",
                         "The server refused the account or its password: correct them in the "
                         "settings file and start tariffload again.");
    case baza::ClientTrouble::None:
        break;
    }
    // An empty text stands for no advice.
    return {};
}

void useConnectionAdvice() {
    baza::setClientErrorAdvice(&connectionAdvice);
}

} // namespace tariffload
