// Rewrites the foreign firm names typed in `sbroj` to the spelling of the firm
// register `stfirmi`, in capitals, on the current database of the connection.
#pragma once

#include <baza_data/query.h>
#include <baza_data/statement.h>

#include <string>
#include <string_view>

namespace dbupgrade {

class CatalogueObjects;

// Capitals by the fixed rule of the application: only a..z change; every other
// character (Cyrillic and accented letters included) stays as it is.
std::string upperLatin(std::string_view text);

// A LIKE pattern that matches every text beginning with `name` taken literally:
// "\", "%" and "_" are escaped with the default escape character "\".
std::string beginsWithPattern(std::string_view name);

// The components of the pass, under their catalogue names.
struct FirmNameComponents {
    baza::Query& typedNames;      // qStranski
    baza::Query& registeredNames; // qFirmi
    baza::Statement& dropMap;     // FirmMapDrop
    baza::Statement& createMap;   // FirmMapCreate
    baza::Statement& insertMap;   // FirmMapInsert, one row; sent in batches
    baza::Query& chains;          // FirmMapChains
    baza::Statement& setMapped;   // FirmMapSet
    baza::Statement& rewrite;     // AlterSJoin

    static FirmNameComponents of(CatalogueObjects& objects);
};

// For each distinct `sbroj`.`stfirma` (qStranski), looks up the first
// registered name that begins with it (qFirmi); empty names are left alone,
// as they would match every registered firm. The names found, in capitals,
// are written over `sbroj` in one statement through a temporary table of
// (typed name, registered name), compared under the collation of `stfirma`.
// The result is that of one UPDATE ... WHERE stfirma=<typed name> per name in
// the order qStranski lists them: where a name written for one typed name is
// itself a typed name that comes later, its rows follow that name too.
void normaliseFirmNames(const FirmNameComponents& components);

} // namespace dbupgrade
