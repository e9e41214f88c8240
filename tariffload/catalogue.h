// The fixed SQL texts of the loader window as data: each under the name of its
// component, as lines (joined with CR LF by the statement or query that holds
// them). The code makes its statements and queries from here by name.
#pragma once

#include <baza_data/query.h>
#include <baza_data/statement.h>

#include <string>
#include <string_view>
#include <vector>

namespace baza {
class Connection;
}

namespace tariffload::catalogue {

using Lines = std::vector<std::string>;

// The lines of the entry of that name; raises std::out_of_range for an unknown name.
const Lines& lines(std::string_view name);

// The statement or query of that entry, on `connection`, under the entry's name.
baza::Statement statement(baza::Connection& connection, std::string_view name);
baza::Query query(baza::Connection& connection, std::string_view name);

} // namespace tariffload::catalogue
