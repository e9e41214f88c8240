// The upgrade window's non-visual components: one query or statement object per
// catalogue entry, on the connection the entry names.
#pragma once

#include <connection.h>
#include <query.h>
#include <statement.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace dbupgrade {

class Components {
  public:
    // `myConnection1` works on `baza` (later `baza1`), `myConnection2` on `test`.
    Components(baza::Connection& myConnection1, baza::Connection& myConnection2);

    baza::Connection& myConnection1() const { return connection1_; }
    baza::Connection& myConnection2() const { return connection2_; }

    // Probes and queries; raises std::out_of_range for a name that is none.
    baza::Query& query(std::string_view name) const;
    baza::Statement& statement(std::string_view name) const;

  private:
    baza::Connection& connection1_;
    baza::Connection& connection2_;
    std::map<std::string, std::unique_ptr<baza::Query>, std::less<>> queries_;
    std::map<std::string, std::unique_ptr<baza::Statement>, std::less<>> statements_;
};

} // namespace dbupgrade
