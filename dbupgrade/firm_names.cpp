#include "firm_names.h"

#include "catalogue_objects.h"
#include "step_error.h"

#include <algorithm>
#include <map>
#include <vector>

namespace dbupgrade {
namespace {

// Rows of the temporary table sent per statement: few round trips, a text well
// inside the server's limit on placeholders.
constexpr size_t kRowsPerInsert = 250;

struct Mapped {
    std::string typed;
    std::string registered; // in capitals
};

// The one-row insert repeated `rows` times in one statement.
std::vector<std::string> batchLines(const baza::Statement& oneRow, size_t rows) {
    const std::vector<std::string>& lines = oneRow.lines();
    const std::string values = lines.back();
    const std::string tuple = values.substr(values.find('('));
    std::vector<std::string> out(lines.begin(), lines.end() - 1);
    out.push_back("VALUES " + tuple);
    for (size_t i = 1; i < rows; ++i)
        out.push_back(", " + tuple);
    return out;
}

// The typed names with the registered name each becomes, in walk order.
std::vector<Mapped> judge(baza::Query& typedNames, baza::Query& registeredNames) {
    inComponent(typedNames.name(), [&] {
        typedNames.close();
        typedNames.open();
    });
    std::vector<Mapped> mapped;
    for (typedNames.first(); !typedNames.eof(); typedNames.next()) {
        const baza::Value name = typedNames.field("stfirma");
        if (!name || name->empty())
            continue;
        inComponent(registeredNames.name(), [&] {
            registeredNames.close();
            registeredNames.setParam(0, beginsWithPattern(*name));
            registeredNames.open();
        });
        if (registeredNames.rowCount() == 0)
            continue;
        registeredNames.first();
        // A LIKE never matches NULL, so the name found is text.
        mapped.push_back({*name, upperLatin(registeredNames.field("ime").value_or(""))});
    }
    return mapped;
}

void fillMap(const FirmNameComponents& c, const std::vector<Mapped>& mapped) {
    std::map<size_t, baza::Statement> inserts; // by rows per statement
    for (size_t from = 0; from < mapped.size(); from += kRowsPerInsert) {
        const size_t rows = std::min(kRowsPerInsert, mapped.size() - from);
        auto it = inserts.find(rows);
        if (it == inserts.end())
            it = inserts
                     .try_emplace(rows, c.insertMap.connection(), c.insertMap.name(),
                                  batchLines(c.insertMap, rows))
                     .first;
        baza::Statement& insert = it->second;
        for (size_t i = 0; i < rows; ++i) {
            insert.setParam(3 * i, std::to_string(from + i));
            insert.setParam(3 * i + 1, mapped[from + i].typed);
            insert.setParam(3 * i + 2, mapped[from + i].registered);
        }
        inComponent(insert.name(), [&] { insert.execute(); });
    }
}

// One update per name in walk order would carry the rows of a typed name on to
// the registered name of a later typed name equal to the one just written
// (under the collation, which the server alone knows): that later name's
// registered name is what those rows end with.
void followChains(const FirmNameComponents& c, std::vector<Mapped>& mapped) {
    std::map<size_t, size_t> later;
    inComponent(c.chains.name(), [&] {
        c.chains.close();
        c.chains.open();
        for (c.chains.first(); !c.chains.eof(); c.chains.next())
            later[std::stoul(c.chains.field("seq").value_or("0"))] =
                std::stoul(c.chains.field("later").value_or("0"));
        c.chains.close();
    });
    if (later.empty())
        return;
    std::vector<std::string> finalName(mapped.size());
    for (size_t i = 0; i < mapped.size(); ++i) {
        size_t at = i;
        for (auto next = later.find(at); next != later.end() && next->second > at;
             next = later.find(at))
            at = next->second;
        finalName[i] = mapped.at(at).registered;
    }
    for (size_t i = 0; i < mapped.size(); ++i) {
        if (finalName[i] == mapped[i].registered)
            continue;
        c.setMapped.setParam(0, finalName[i]);
        c.setMapped.setParam(1, std::to_string(i));
        inComponent(c.setMapped.name(), [&] { c.setMapped.execute(); });
    }
}

void run(baza::Statement& statement) {
    inComponent(statement.name(), [&] { statement.execute(); });
}

} // namespace

std::string upperLatin(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 0x20);
    return out;
}

std::string beginsWithPattern(std::string_view name) {
    std::string pattern;
    pattern.reserve(name.size() + 8);
    for (char c : name) {
        if (c == '\\' || c == '%' || c == '_')
            pattern += '\\';
        pattern += c;
    }
    return pattern + "%";
}

FirmNameComponents FirmNameComponents::of(CatalogueObjects& objects) {
    return {objects.query("qStranski"),         objects.query("qFirmi"),
            objects.statement("FirmMapDrop"),   objects.statement("FirmMapCreate"),
            objects.statement("FirmMapInsert"), objects.query("FirmMapChains"),
            objects.statement("FirmMapSet"),    objects.statement("AlterSJoin")};
}

void normaliseFirmNames(const FirmNameComponents& c) {
    std::vector<Mapped> mapped = judge(c.typedNames, c.registeredNames);
    if (mapped.empty())
        return;
    // A table left by an earlier pass of this session (one cut short) goes first.
    run(c.dropMap);
    run(c.createMap);
    fillMap(c, mapped);
    followChains(c, mapped);
    run(c.rewrite);
    run(c.dropMap);
}

} // namespace dbupgrade
