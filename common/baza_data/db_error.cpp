#include <baza_data/db_error.h>

#include <baza_data/text_codec.h>

#include <errmsg.h>

#include <utility>

namespace baza {

ClientTrouble clientTroubleOf(unsigned code) {
    switch (code) {
    case CR_CONNECTION_ERROR:
    case CR_CONN_HOST_ERROR:
    case CR_UNKNOWN_HOST:
        return ClientTrouble::Unreachable;
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:
    case CR_SERVER_LOST_EXTENDED:
        return ClientTrouble::Lost;
    case 1045: // ER_ACCESS_DENIED_ERROR: "Access denied for user ..."
    case 1698: // ER_ACCESS_DENIED_NO_PASSWORD_ERROR
        return ClientTrouble::Refused;
    default:
        return ClientTrouble::None;
    }
}

std::string classicClientText(unsigned code, const std::string& text) {
    if (code == CR_SERVER_GONE_ERROR)
        return "MySQL server has gone away";
    if (code == CR_SERVER_LOST)
        return "Lost connection to MySQL server during query";
    static const std::pair<std::string, std::string> connectForms[] = {
        {"Can't connect to server on ", "Can't connect to MySQL server on "},
        {"Can't connect to local server through socket ",
         "Can't connect to local MySQL server through socket "},
    };
    // Server messages arrive in the connection's character set and may quote
    // a Cyrillic value ("Duplicate entry ..."). The rest of the program is UTF-8.
    const std::string utf8 = cp1251ToUtf8(text);
    for (const auto& [ours, classic] : connectForms)
        if (utf8.starts_with(ours))
            return classic + utf8.substr(ours.size());
    return utf8;
}

} // namespace baza
