// Reads a tariff list file as records of four fields, in either form that a
// list arrives in: our tab-separated layout or a spreadsheet's CSV export
// (separator ';', ',' or tab found from the file, quoted fields, an optional
// header row, CRLF line ends, a UTF-8 byte-order mark). What the fields mean is
// the business of TariffData.
#pragma once

#include <string>
#include <vector>

namespace tariffload {

struct ListRecord {
    int line; // 1-based line of the file
    std::vector<std::string> fields;
};

struct ListFile {
    std::vector<ListRecord> records; // the header row left out
    bool lastLineEnded = true;       // the last line has its line break
};

// Raises baza::DbError naming the file (and the line where there is one) when
// the file cannot be read or a line cannot be split into fields.
ListFile readListFile(const std::string& path);

} // namespace tariffload
