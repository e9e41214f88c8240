// Reads a tariff list file as records of four fields, in either form that a
// list arrives in: our tab-separated layout or a spreadsheet's CSV export
// (separator ';', ',' or tab found from the file, quoted fields, an optional
// header row, CRLF line ends, a UTF-8 byte-order mark). Empty lines at the end,
// as editors and exports leave them, are no records. What the fields mean is
// the business of TariffData.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tariffload {

struct ListRecord {
    int line; // 1-based line of the file
    std::vector<std::string> fields;
};

// Hands each record of `path` (the header row left out) to `onRecord`, in file
// order, and returns whether the last line with data has its line break (a
// cut-off copy has not). Raises baza::DbError naming the file (and the line
// where there is one) when the file cannot be read (see list_file_bytes.h), is
// no byte-encoded text, or a line cannot be split into fields or is empty with
// data after it.
bool readListFile(const std::string& path, const std::function<void(ListRecord&&)>& onRecord);

} // namespace tariffload
