/*
 * Creates one object per catalogue entry on the connection the entry asks for, and files it by
 * kind, so probes and queries share one map and commands have the other.
 */
#include "catalogue_objects.h"

#include "catalogue.h"

#include <stdexcept>

namespace dbupgrade {

CatalogueObjects::CatalogueObjects(baza::Connection& mainConnection,
                                   baza::Connection& versionConnection)
    : mainConnection_(mainConnection) {
    for (const Entry& e : catalogue()) {
        baza::Connection& on =
            e.connection == On::VersionTable ? versionConnection : mainConnection;
        if (e.kind == Kind::Statement)
            statements_.emplace(e.name, std::make_unique<baza::Statement>(on, e.name, e.lines));
        else
            queries_.emplace(e.name, std::make_unique<baza::Query>(on, e.name, e.lines));
    }
}

// The object stays owned by the map. The name of a command raises out_of_range here, just as an
// unknown name does.
baza::Query& CatalogueObjects::query(std::string_view name) const {
    auto it = queries_.find(name);
    if (it == queries_.end())
        throw std::out_of_range("no query " + std::string(name));
    return *it->second;
}

baza::Statement& CatalogueObjects::statement(std::string_view name) const {
    auto it = statements_.find(name);
    if (it == statements_.end())
        throw std::out_of_range("no statement " + std::string(name));
    return *it->second;
}

} // namespace dbupgrade
