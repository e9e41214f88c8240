/*
 * Refuses data that is not the complete 2019 list by testing the final line break, the VAT rates
 * and the line count in that order; the first failure throws.
 */
#include "tariff_list_2019.h"

#include "shown_text.h"

#include <baza_data/db_error.h>

namespace tariffload {

void requireWhole2019List(const TariffData& data) {
    using baza::translate;
    const std::string file = shownText(data.path());
    // This goes first because a cut that turns a final 18 into 1 would otherwise be reported as a
    // wrong VAT rate.
    if (!data.lastLineEnded())
        throw baza::DbError(translate("tariffload", "Tariff data file %1, line %2: the last line "
                                                    "has no line break; the file looks cut off")
                                .arg(file)
                                .arg(data.lastFileLine()));
    // Only kept lines are checked here. When load() was told to keep tariffLines2019 lines, the
    // surplus of a longer file is merely counted, and the count below refuses it.
    for (size_t i = 0; i < data.lines().size(); ++i) {
        const std::string& vat = data.lines()[i].vat;
        if (vat != "18" && vat != "5")
            throw baza::DbError(translate("tariffload", "Tariff data file %1, line %2: VAT rate "
                                                        "%3 is not one of the 2019 rates 18 and 5")
                                    .arg(file)
                                    .arg(data.fileLine(i))
                                    .arg(vat));
    }
    if (data.lineCount() != tariffLines2019)
        throw baza::DbError(translate("tariffload", "Tariff data file %1 holds %2 tariff lines, "
                                                    "not the %3 of the 2019 list; the file looks "
                                                    "cut off or is not that list")
                                .arg(file)
                                .arg(data.lineCount())
                                .arg(tariffLines2019));
}

} // namespace tariffload
