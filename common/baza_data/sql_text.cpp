/*
 * Prepares a statement's SQL: joins its lines, points probes at another schema and turns named
 * parameters into `?` marks. parseParameters() goes once from left to right and copies all but the
 * parameters unchanged. Names are collected in the order of their marks, so the index of a name is
 * also the index of its mark.
 */
#include <baza_data/sql_text.h>

#include <cctype>

namespace baza {

std::string joinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i)
            out += "\r\n";
        out += lines[i];
    }
    return out;
}

std::vector<std::string> inSchema(std::vector<std::string> lines, const std::string& schema) {
    const std::string from = "table_schema='baza'";
    const std::string to = "table_schema='" + schema + "'";
    // The search resumes behind the inserted text. With `baza` itself as the schema the
    // replacement equals the pattern, and resuming at its start would never end.
    for (std::string& line : lines)
        for (size_t at = line.find(from); at != std::string::npos;
             at = line.find(from, at + to.size()))
            line.replace(at, from.size(), to);
    return lines;
}

namespace {

// The cast matters for UTF-8 bytes above 0x7F: where char is signed they are negative, which
// isalnum must not be given.
bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

} // namespace

ParsedSql parseParameters(const std::string& sql) {
    ParsedSql out;
    const size_t n = sql.size();
    size_t i = 0;
    // Moves `i` along with the copy, so a branch that uses it must not advance `i` again.
    auto copyUntil = [&](size_t end) {
        out.text.append(sql, i, end - i);
        i = end;
    };
    while (i < n) {
        char c = sql[i];
        if (c == '\'' || c == '"' || c == '`') {
            // Quoted text or name: a doubled quote or (outside backticks) a
            // backslash escapes; the token ends at the matching quote.
            size_t j = i + 1;
            while (j < n) {
                // A backslash as the very last byte takes the single step below instead, so `j`
                // never passes `n`.
                if (sql[j] == '\\' && c != '`' && j + 1 < n) {
                    j += 2;
                    continue;
                }
                if (sql[j] == c) {
                    // `'it''s :x'` thus stays one token and its `:x` is no parameter. A quote that
                    // is never closed runs to the end of the text.
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            copyUntil(j);
        } else if (c == '#' || (c == '-' && i + 2 < n && sql[i + 1] == '-' &&
                                (sql[i + 2] == ' ' || sql[i + 2] == '\t'))) {
            // `--` gets here only with a space or tab after it, so `5--3` stays arithmetic. The
            // line feed is left for the next turn of the loop.
            size_t j = sql.find('\n', i);
            copyUntil(j == std::string::npos ? n : j);
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            size_t j = sql.find("*/", i + 2);
            copyUntil(j == std::string::npos ? n : j + 2);
        } else if (c == ':' && i + 1 < n && isNameChar(sql[i + 1]) &&
                   (i == 0 || sql[i - 1] != ':')) {
            size_t j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            // Repeated names are not merged: `a=:id OR b=:id` gives two marks and the names id,
            // id, each to be set by its own index.
            out.parameters.push_back(sql.substr(i + 1, j - i - 1));
            out.text += '?';
            i = j;
        } else {
            out.text += c;
            ++i;
        }
    }
    return out;
}

} // namespace baza
