/*
 * Picks the include lines and a chosen few settings out of an option file's text, without opening
 * any file. scanOptionFile cuts the text into lines, tracks whether the current group is a wanted
 * one and appends matches in file order. Included files are only named, so reading them is left to
 * the caller. switchValue then reads a kept setting as on or off.
 */
#include <baza_data/option_file_scan.h>

#include <algorithm>
#include <cctype>

namespace baza {
namespace {

bool isSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string trimEnd(std::string s) {
    while (!s.empty() && isSpace(s.back()))
        s.pop_back();
    return s;
}

// Connector/C reads a file in pieces of at most 4094 bytes, each taken as a line.
constexpr size_t kPiece = 4094;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        // A line of 5000 bytes and its newline becomes pieces of 4094 and 907 bytes, and the
        // second is then scanned as a line of its own.
        for (size_t at = start; at < end; at += kPiece)
            lines.push_back(text.substr(at, std::min(kPiece, end - at)));
        start = end;
    }
    return lines;
}

// A value as Connector/C keeps it: spaces around and one pair of quotes removed.
std::string valueOf(const std::string& raw) {
    size_t begin = 0;
    while (begin < raw.size() && isSpace(raw[begin]))
        ++begin;
    std::string v = trimEnd(raw.substr(begin));
    // The outer spaces are gone by now, so spaces inside the quotes stay. The closing quote need
    // not be of the same kind as the opening one.
    if (!v.empty() && (v.front() == '\'' || v.front() == '"')) {
        v.erase(0, 1);
        if (!v.empty() && (v.back() == '\'' || v.back() == '"'))
            v.pop_back();
    }
    return v;
}

} // namespace

std::vector<OptionFileEntry> scanOptionFile(const std::string& text, const std::string& group,
                                            const std::vector<std::string>& keys) {
    const std::string groups[] = {"client", "client-server", "client-mariadb", group};
    std::vector<OptionFileEntry> entries;
    bool inGroup = false, foundGroup = false, escaped = false;
    for (const std::string& line : linesOf(text)) {
        size_t at = 0;
        while (at < line.size() && isSpace(line[at]))
            ++at;
        const std::string rest = line.substr(at);
        // `escaped` comes from the last line that reached its assignment below: after one that
        // starts with a backslash, a line starting with a quote is not skipped.
        if (!escaped && !rest.empty() && (rest[0] == '"' || rest[0] == '\''))
            continue;
        if (!rest.empty() && rest[0] == '!') {
            // The directive ends at the first space; the path is all after it.
            const size_t space = rest.find(' ');
            if (space == std::string::npos)
                continue;
            // For "!include /etc/a.cnf" the space is at 8, so the directive is the 7 characters
            // after the mark. This runs ahead of the group tests, so an include line counts in
            // front of or inside any group.
            const std::string directive = rest.substr(1, space - 1);
            const std::string path = trimEnd(rest.substr(space + 1));
            if (directive == "include")
                entries.push_back({OptionFileEntry::IncludeFile, {}, path, true});
            else if (directive == "includedir")
                entries.push_back({OptionFileEntry::IncludeFolder, {}, path, true});
            continue;
        }
        if (rest.empty() || rest[0] == '#' || rest[0] == ';')
            continue;
        escaped = rest[0] == '\\';
        if (rest[0] == '[') {
            foundGroup = true;
            const size_t close = rest.find(']');
            if (close == std::string::npos)
                break;
            const std::string name = trimEnd(rest.substr(1, close - 1));
            inGroup = std::find(std::begin(groups), std::end(groups), name) != std::end(groups);
            continue;
        }
        if (!foundGroup)
            break;
        if (!inGroup)
            continue;
        const size_t equals = rest.find('=');
        // Without an equals sign the whole line is the key and hasValue stays false. "ssl_ca = x"
        // gives the key ssl-ca, so `keys` must be spelt with hyphens.
        std::string key = trimEnd(rest.substr(0, equals));
        std::replace(key.begin(), key.end(), '_', '-');
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            continue;
        OptionFileEntry setting{OptionFileEntry::Setting, key, {}, equals != std::string::npos};
        if (setting.hasValue)
            setting.value = valueOf(rest.substr(equals + 1));
        entries.push_back(std::move(setting));
    }
    return entries;
}

bool switchValue(const OptionFileEntry& setting) {
    if (!setting.hasValue)
        return true;
    std::string v = setting.value;
    std::transform(v.begin(), v.end(), v.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Only these four words, in upper or lower case, mean off; any other value, an empty one
    // included, means on.
    return !(v == "0" || v == "off" || v == "false" || v == "no");
}

} // namespace baza
