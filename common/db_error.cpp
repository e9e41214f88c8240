/*
 * Puts client library errors into the MySQL client's wording, by code where the whole text is
 * replaced and by opening words where the rest must stay.
 */
#include "db_error.h"

#include <errmsg.h>

#include <utility>

namespace baza {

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
    // "Can't connect to server on 'db1'" becomes "Can't connect to MySQL server on 'db1'".
    for (const auto& [ours, classic] : connectForms)
        if (text.starts_with(ours))
            return classic + text.substr(ours.size());
    return text;
}

} // namespace baza
