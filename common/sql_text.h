// The fixed SQL text of a named component: lines joined with CR LF, and the
// positions of its `:name` parameters.
#pragma once

#include <string>
#include <vector>

namespace baza {

std::string joinLines(const std::vector<std::string>& lines);

struct ParsedSql {
    std::string text;                    // parameters replaced by "?"
    std::vector<std::string> parameters; // names in the order they appear
};

// Finds `:name` parameters outside quoted strings, backtick names and comments.
ParsedSql parseParameters(const std::string& sql);

} // namespace baza
