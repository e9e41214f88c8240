// The tariff lines of a list file (code, unit, customs rate, VAT rate), read in
// either of its forms, normalised and checked whole before anything reaches a
// database, and the text of the one multi-row insert that stages them.
#pragma once

#include <limits>
#include <string>
#include <vector>

namespace tariffload {

struct TariffLine {
    std::string code; // ten digits, leading zeros kept
    std::string unit; // three upper-case letters
    std::string rate; // "0", "15", "17.5": whole without a point, trailing zeros dropped
    std::string vat;  // whole number: "18", "5"
};

class TariffData {
  public:
    // Reads and checks `path` (see tariff_list_file.h for the forms): codes of
    // ten digits, also written in groups with blanks or dots, in strictly
    // ascending order; rates with a decimal point or comma. Any fault raises
    // baza::DbError naming the file and the line. Of a longer file only the
    // first `keep` lines are kept; the others are checked and counted alone,
    // so that a file far longer than the list is refused at no more memory
    // than the list costs.
    static TariffData load(const std::string& path,
                           size_t keep = std::numeric_limits<size_t>::max());

    const std::string& path() const { return path_; }
    const std::vector<TariffLine>& lines() const { return lines_; }
    // Every tariff line of the file, kept or not.
    size_t lineCount() const { return lineCount_; }
    // The file's line that holds the last tariff line, kept or not.
    int lastFileLine() const { return lastFileLine_; }
    // The file's line that holds lines()[index].
    int fileLine(size_t index) const { return fileLines_.at(index); }
    // Whether the file's last line has its line break (a cut-off copy has not).
    bool lastLineEnded() const { return lastLineEnded_; }

    // The lines of the staging insert: "INSERT INTO `tarifa2019` VALUES", then
    // one "('code','unit',rate,VAT)" per tariff line, all but the last followed
    // by ",". Joined with CR LF by the statement.
    std::vector<std::string> insertLines() const;

  private:
    static TariffData loadFrom(const std::string& path, size_t keep);

    std::string path_;
    std::vector<TariffLine> lines_;
    std::vector<int> fileLines_;
    size_t lineCount_ = 0;
    int lastFileLine_ = 0;
    bool lastLineEnded_ = true;
};

} // namespace tariffload
