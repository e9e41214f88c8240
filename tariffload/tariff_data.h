// The 2019 tariff lines as shipped in the data file (code, unit, customs rate,
// VAT rate), checked whole before anything reaches a database, and the text of
// the one multi-row insert that stages them.
#pragma once

#include <string>
#include <vector>

namespace tariffload {

struct TariffLine {
    std::string code; // ten digits, leading zeros kept
    std::string unit; // three upper-case letters
    std::string rate; // as written in the file: "0", "15", "17.5"
    std::string vat;  // whole number: "18", "5"
};

class TariffData {
  public:
    // Reads and checks `path`: lines "code<TAB>unit<TAB>rate<TAB>VAT", LF line
    // ends, codes strictly ascending. Any fault raises baza::DbError naming the
    // file and the line.
    static TariffData load(const std::string& path);

    const std::string& path() const { return path_; }
    const std::vector<TariffLine>& lines() const { return lines_; }

    // The lines of the staging insert: "INSERT INTO `tarifa2019` VALUES", then
    // one "('code','unit',rate,VAT)" per tariff line, all but the last followed
    // by ",". Joined with CR LF by the statement.
    std::vector<std::string> insertLines() const;

  private:
    std::string path_;
    std::vector<TariffLine> lines_;
};

// Where the installed program keeps its data file: beside the binary's data
// (<bindir>/../share/baza-tools/tariff_2019.txt), else the source tree's copy
// for a program run from its build tree. Raises baza::DbError when neither is
// there.
std::string tariffDataPath();

} // namespace tariffload
