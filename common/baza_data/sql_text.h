// The fixed SQL text of a named component: lines joined with CR LF, and the
// positions of its `:name` parameters.
#pragma once

#include <string>
#include <vector>

namespace baza {

std::string joinLines(const std::vector<std::string>& lines);

// The lines of a probe on the schema `baza` made to probe `schema` instead:
// every "table_schema='baza'" condition names `schema`.
std::vector<std::string> inSchema(std::vector<std::string> lines, const std::string& schema);

struct ParsedSql {
    std::string text;                    // parameters replaced by "?"
    std::vector<std::string> parameters; // names in the order they appear
};

// Finds `:name` parameters outside quoted strings, backtick names and comments.
ParsedSql parseParameters(const std::string& sql);

} // namespace baza
