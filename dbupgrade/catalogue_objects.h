// The catalogue's objects: one query or statement object per catalogue entry,
// on the connection the entry names (the upgrade window's non-visual components).
#pragma once

#include <baza_data/connection.h>
#include <baza_data/query.h>
#include <baza_data/statement.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace dbupgrade {

class CatalogueObjects {
  public:
    // `mainConnection` (MyConnection1) works on `baza`, later `baza1`;
    // `versionConnection` (MyConnection2) on `test`.
    CatalogueObjects(baza::Connection& mainConnection, baza::Connection& versionConnection);

    baza::Connection& mainConnection() const { return mainConnection_; }

    // Probes and queries; raises std::out_of_range for a name that is none.
    baza::Query& query(std::string_view name) const;
    baza::Statement& statement(std::string_view name) const;

  private:
    baza::Connection& mainConnection_;
    std::map<std::string, std::unique_ptr<baza::Query>, std::less<>> queries_;
    std::map<std::string, std::unique_ptr<baza::Statement>, std::less<>> statements_;
};

} // namespace dbupgrade
