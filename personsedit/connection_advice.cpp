/*
 * Chooses the translated advice for a connection trouble. The kind of trouble selects the case,
 * and listOpen selects between two wordings: with the list open the text says the changes are kept
 * and a save can be repeated, otherwise it asks for a restart of the program.
 */
#include "connection_advice.h"

namespace personsedit {

baza::OwnText connectionAdvice(baza::ClientTrouble trouble, bool listOpen) {
    using baza::translate;
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when a kind of trouble is added. Until it has a case, such a value gets the empty text
    // below.
    switch (trouble) {
    case baza::ClientTrouble::Unreachable:
        // The quoted word is the caption that TForm1::buildControls() gives Button1; change both
        // together.
        return listOpen ? translate("personsedit",
                                    "The server cannot be reached. Your changes are kept in the "
                                    "window: press \"запиши\" again once the server runs.")
                        : translate("personsedit",
                                    "The server cannot be reached: start it (or correct the "
                                    "server in the settings file), then close this program and "
                                    "start it again.");
    case baza::ClientTrouble::Lost:
        return listOpen ? translate("personsedit",
                                    "The connection to the server was lost. Your changes are "
                                    "kept in the window: press \"запиши\" again to save them.")
                        : translate("personsedit",
                                    "The connection to the server was lost: close this program "
                                    "and start it again once the server runs.");
    case baza::ClientTrouble::Refused:
        return listOpen ? translate("personsedit",
                                    "The server refused the account or its password. Your "
                                    "changes are kept in the window: correct the settings file, "
                                    "then press \"запиши\" again.")
                        : translate("personsedit",
                                    "The server refused the account or its password: correct "
                                    "them in the settings file, then close this program and "
                                    "start it again.");
    case baza::ClientTrouble::None:
        break;
    }
    // No trouble, no advice: the caller gets a default-constructed text.
    return {};
}

} // namespace personsedit
