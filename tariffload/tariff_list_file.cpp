/*
 * Turns the bytes of a tariff list into numbered records of four fields. The whole file is read
 * and its encoding checked first; then each line is cut out, split and handed to the callback at
 * once, so records before a faulty line have already been delivered when the error is raised. The
 * separator is settled on the first line and holds for the rest of the file.
 */
#include "tariff_list_file.h"

#include "list_file_bytes.h"
#include "shown_text.h"

#include <baza_data/db_error.h>

#include <algorithm>
#include <string_view>

namespace tariffload {
namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

using baza::OwnText;
using baza::translate;

[[noreturn]] void fail(const std::string& path, int line, const OwnText& what) {
    throw baza::DbError(translate("tariffload", "Tariff data file %1, line %2: %3")
                            .arg(shownText(path))
                            .arg(line)
                            .arg(what));
}

OwnText separatorName(char separator) {
    return separator == '\t' ? translate("tariffload", "tabs")
                             : OwnText(std::string("'") + separator + "'");
}

// The separator of the first line, outside quotes: a tab, else ';', else ','.
// A ';' file keeps its decimal commas; a ',' file has them quoted.
char findSeparator(std::string_view firstLine) {
    // A doubled quote flips this twice and so changes nothing. In "a;b",c the ';' lies inside
    // quotes, and ',' is found.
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
    // A first line without a separator then fails the count of four fields, with tabs named as
    // expected.
    return '\t';
}

// One line split at `separator`; a field that starts with a double quote runs
// to its closing quote, "" standing for one quote inside it.
std::vector<std::string> splitFields(const std::string& path, int number, std::string_view line,
                                     char separator) {
    std::vector<std::string> fields;
    size_t i = 0;
    // A separator at the very end still gives a last, empty field: "a;" leaves i at line.size(),
    // and the next round pushes "".
    for (;;) {
        std::string field;
        if (i < line.size() && line[i] == '"') {
            ++i;
            for (;;) {
                if (i >= line.size())
                    fail(path, number, translate("tariffload", "a quoted field is not closed"));
                if (line[i] == '"') {
                    // The doubled quote must be tried before the closing one: "a""b" reads as a"b.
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
                     translate("tariffload", "text after the closing quote of field %1")
                         .arg(fields.size() + 1));
        } else {
            const size_t end = line.find(separator, i);
            field =
                line.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
            i = end == std::string_view::npos ? line.size() : end;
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
    // An empty rate or VAT field, or a digit in either, makes the row data, so a first record
    // lacking a value is not dropped as a header.
    return fields.size() == 4 && !fields[2].empty() && !fields[3].empty() &&
           !holdsDigit(fields[2]) && !holdsDigit(fields[3]);
}

} // namespace

bool readListFile(const std::string& path, const std::function<void(ListRecord&&)>& onRecord) {
    const std::string bytes = readListBytes(path);
    requireByteEncoding(path, bytes);
    std::string_view text = bytes;
    // Left in place, the mark would become part of the first field and hide its opening quote.
    if (text.starts_with(byteOrderMark))
        text.remove_prefix(byteOrderMark.size());

    char separator = '\t';
    int pendingEmpty = 0; // the first of the empty lines since the last line with data
    bool lastLineEnded = true;
    int number = 0;
    for (size_t start = 0; start < text.size();) {
        ++number;
        const size_t end = text.find('\n', start);
        const bool ended = end != std::string_view::npos;
        std::string_view line = text.substr(start, ended ? end - start : std::string_view::npos);
        // This comes before the test for emptiness, so a bare CRLF counts as an empty line.
        if (ended && line.ends_with('\r'))
            line.remove_suffix(1);
        start = ended ? end + 1 : text.size();
        if (line.empty()) {
            if (!pendingEmpty)
                pendingEmpty = number;
            continue;
        }
        if (pendingEmpty)
            fail(path, pendingEmpty,
                 translate("tariffload", "the line is empty; empty lines are left out only at "
                                         "the end of the file"));
        if (number == 1)
            separator = findSeparator(line);
        std::vector<std::string> fields = splitFields(path, number, line, separator);
        // Empty lines never get here, so those at the end leave the answer of the last filled line
        // standing.
        lastLineEnded = ended;
        if (number == 1 && isHeader(fields))
            continue;
        if (fields.size() != 4)
            fail(path, number,
                 translate("tariffload", "expected 4 fields separated by %1, found %2")
                     .arg(separatorName(separator))
                     .arg(fields.size()));
        onRecord({number, std::move(fields)});
    }
    return lastLineEnded;
}

} // namespace tariffload
