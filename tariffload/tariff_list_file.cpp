#include "tariff_list_file.h"

#include <db_error.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace tariffload {
namespace {

const std::string byteOrderMark = "\xEF\xBB\xBF";

[[noreturn]] void fail(const std::string& path, int line, const std::string& what) {
    throw baza::DbError("Tariff data file " + path + ", line " + std::to_string(line) + ": " +
                        what);
}

std::string separatorName(char separator) {
    return separator == '\t' ? "tabs" : std::string("'") + separator + "'";
}

// The separator of the first line, outside quotes: a tab, else ';', else ','.
// A ';' file keeps its decimal commas; a ',' file has them quoted.
char findSeparator(const std::string& firstLine) {
    bool quoted = false;
    bool seen[3] = {false, false, false};
    const char candidates[3] = {'\t', ';', ','};
    for (char c : firstLine) {
        if (c == '"')
            quoted = !quoted;
        for (int i = 0; i < 3; ++i)
            if (!quoted && c == candidates[i])
                seen[i] = true;
    }
    for (int i = 0; i < 3; ++i)
        if (seen[i])
            return candidates[i];
    return '\t';
}

// One line split at `separator`; a field that starts with a double quote runs
// to its closing quote, "" standing for one quote inside it.
std::vector<std::string> splitFields(const std::string& path, int number, const std::string& line,
                                     char separator) {
    std::vector<std::string> fields;
    size_t i = 0;
    for (;;) {
        std::string field;
        if (i < line.size() && line[i] == '"') {
            ++i;
            for (;;) {
                if (i >= line.size())
                    fail(path, number, "a quoted field is not closed");
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
            if (i < line.size() && line[i] != separator)
                fail(path, number,
                     "text after the closing quote of field " + std::to_string(fields.size() + 1));
        } else {
            const size_t end = line.find(separator, i);
            field = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
            i = end == std::string::npos ? line.size() : end;
        }
        fields.push_back(std::move(field));
        if (i >= line.size())
            return fields;
        ++i; // the separator
    }
}

bool holdsDigit(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A header row names the columns: its rate and VAT fields are words, not numbers.
bool isHeader(const std::vector<std::string>& fields) {
    return fields.size() == 4 && !fields[2].empty() && !fields[3].empty() &&
           !holdsDigit(fields[2]) && !holdsDigit(fields[3]);
}

} // namespace

ListFile readListFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw baza::DbError("Cannot read the tariff data file " + path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw baza::DbError("Cannot read the tariff data file " + path);
    if (text.compare(0, byteOrderMark.size(), byteOrderMark) == 0)
        text.erase(0, byteOrderMark.size());

    ListFile file;
    file.lastLineEnded = text.empty() || text.back() == '\n';
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        std::string line =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (end != std::string::npos && !line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    if (lines.empty())
        return file;

    const char separator = findSeparator(lines.front());
    for (size_t i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        std::vector<std::string> fields = splitFields(path, number, lines[i], separator);
        if (i == 0 && isHeader(fields))
            continue;
        if (fields.size() != 4)
            fail(path, number,
                 "expected 4 fields separated by " + separatorName(separator) + ", found " +
                     std::to_string(fields.size()));
        file.records.push_back({number, std::move(fields)});
    }
    return file;
}

} // namespace tariffload
