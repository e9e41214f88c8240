#include "tariff_list_2019.h"

#include "shown_text.h"

#include <db_error.h>

namespace tariffload {

void requireWhole2019List(const TariffData& data) {
    const std::string file = "Tariff data file " + shownText(data.path());
    if (!data.lastLineEnded())
        throw baza::DbError(file + ", line " + std::to_string(data.lastFileLine()) +
                            ": the last line has no line break; the file looks cut off");
    for (size_t i = 0; i < data.lines().size(); ++i) {
        const std::string& vat = data.lines()[i].vat;
        if (vat != "18" && vat != "5")
            throw baza::DbError(file + ", line " + std::to_string(data.fileLine(i)) +
                                ": VAT rate " + vat + " is not one of the 2019 rates 18 and 5");
    }
    if (data.lineCount() != tariffLines2019)
        throw baza::DbError(file + " holds " + std::to_string(data.lineCount()) +
                            " tariff lines, not the " + std::to_string(tariffLines2019) +
                            " of the 2019 list; the file looks cut off or is not that list");
}

} // namespace tariffload
