// A field or parameter value as the programs see it: exact UTF-8 text, or NULL
// (below the named statements, on its way to the server, the same type holds
// cp1251 bytes). Decimals and dates stay the server's text; nothing passes
// through floating point or the locale.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace baza {

using Value = std::optional<std::string>;

struct FieldInfo {
    std::string name;     // name in the result
    std::string column;   // column of the underlying table (empty for expressions)
    std::string table;    // underlying table (empty for expressions)
    std::string database; // database of the underlying table
    bool primaryKey = false;
    bool autoIncrement = false;
};

struct ResultSet {
    std::vector<FieldInfo> fields;
    std::vector<std::vector<Value>> rows;
};

} // namespace baza
