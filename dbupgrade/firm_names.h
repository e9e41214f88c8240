// Rewrites the foreign firm names typed in `sbroj` to the spelling of the firm
// register `stfirmi`, in capitals, on the current database of the connection.
#pragma once

#include <query.h>
#include <statement.h>

#include <string>
#include <string_view>

namespace dbupgrade {

// Capitals by the fixed rule of the application: only a..z change; every other
// character (Cyrillic and accented letters included) stays as it is.
std::string upperLatin(std::string_view text);

// A LIKE pattern that matches every text beginning with `name` taken literally:
// "\", "%" and "_" are escaped with the default escape character "\".
std::string beginsWithPattern(std::string_view name);

// For each distinct `sbroj`.`stfirma` (`typedNames`, the catalogue's
// qStranski), looks up the first registered name that begins with it
// (`registeredNames`, qFirmi) and writes that name in capitals over it
// (`rewrite`, AlterS). Empty names are left alone: they would match every registered firm.
void normaliseFirmNames(baza::Query& typedNames, baza::Query& registeredNames,
                        baza::Statement& rewrite);

} // namespace dbupgrade
