/*
 * Turns a list file into checked, normalised tariff lines, and those lines into the text of one
 * insert. load() wraps loadFrom(), which gives readListFile() a callback that checks and stores a
 * record; the first fault throws, so a caller gets complete data or none. insertLines() joins the
 * fields without escaping, which works because the checks let through only digits, upper-case
 * letters and a decimal point.
 */
#include "tariff_data.h"

#include "shown_text.h"
#include "tariff_list_file.h"

#include <baza_data/db_error.h>

#include <new>

namespace tariffload {
namespace {

bool allDigits(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// Ten digits, or the same in groups joined by single blanks or dots
// ("0101 21 00 00", "0101.21.00.00"). Empty when the text is no code.
std::string normalisedCode(const std::string& s) {
    std::string digits;
    // A separator is skipped only with a digit before it and some character after it, so a doubled
    // blank or a trailing dot is refused. Group lengths are not checked: "01.012100.00" also gives
    // 0101210000.
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            digits += c;
        } else if ((c == ' ' || c == '.') && i > 0 && i + 1 < s.size() && s[i - 1] >= '0' &&
                   s[i - 1] <= '9') {
            continue;
        } else {
            return {};
        }
    }
    return digits.size() == 10 ? digits : std::string();
}

bool isUnit(const std::string& s) {
    return s.size() == 3 && s.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos;
}

// 0 to 99.99 with a decimal point or comma and at most two decimals, no sign,
// exponent or leading zeros, written as the insert has it: "17,50" -> "17.5",
// "5.00" -> "5". Empty when the text is no such rate; the result goes into the
// insert as it stands and must fit decimal(5,2).
std::string normalisedRate(const std::string& s) {
    const size_t mark = s.find_first_of(".,");
    const std::string whole = s.substr(0, mark);
    // Digits are required on both sides of a mark, so ".5" fails here and "5." fails at the
    // fraction below.
    if (!allDigits(whole) || whole.size() > 2 || (whole.size() > 1 && whole[0] == '0'))
        return {};
    if (mark == std::string::npos)
        return whole;
    std::string fraction = s.substr(mark + 1);
    if (!allDigits(fraction) || fraction.size() > 2)
        return {};
    // Only the fraction loses its zeros: "10.50" becomes "10.5", while "10.00" becomes "10" and
    // not "1".
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    return fraction.empty() ? whole : whole + "." + fraction;
}

// A whole number 0 to 255 (the staging column is tinyint unsigned).
bool isVat(const std::string& s) {
    // The length is checked before std::stoi, which therefore sees at most 999 and cannot
    // overflow.
    if (!allDigits(s) || s.size() > 3 || (s.size() > 1 && s[0] == '0'))
        return false;
    return std::stoi(s) <= 255;
}

} // namespace

TariffData TariffData::load(const std::string& path, size_t keep) {
    // Only exhausted memory is reworded here; a DbError from a failed check passes through with
    // its line number.
    try {
        return loadFrom(path, keep);
    } catch (const std::bad_alloc&) {
        throw baza::DbError(
            baza::translate("tariffload", "Not enough memory to read the tariff data file %1")
                .arg(shownText(path)));
    }
}

TariffData TariffData::loadFrom(const std::string& path, size_t keep) {
    TariffData data;
    data.path_ = path;
    std::string lastCode;
    data.lastLineEnded_ = readListFile(path, [&](ListRecord&& record) {
        using baza::translate;
        // Always throws, so the code after each check can rely on a valid field.
        auto fail = [&](const baza::OwnText& what) {
            throw baza::DbError(translate("tariffload", "Tariff data file %1, line %2: %3")
                                    .arg(shownText(path))
                                    .arg(record.line)
                                    .arg(what));
        };
        const std::vector<std::string>& f = record.fields;
        const std::string code = normalisedCode(f[0]);
        if (code.empty())
            fail(translate("tariffload", "code '%1' is not ten digits").arg(shownText(f[0])));
        // Both codes are normalised to ten digits, so comparing them as text gives their numeric
        // order. An equal code is refused too, which rules out duplicates.
        if (!lastCode.empty() && code <= lastCode)
            fail(translate("tariffload", "code %1 does not follow %2 in ascending order")
                     .arg(code)
                     .arg(lastCode));
        if (!isUnit(f[1]))
            fail(translate("tariffload", "unit '%1' is not three upper-case letters")
                     .arg(shownText(f[1])));
        const std::string rate = normalisedRate(f[2]);
        if (rate.empty())
            fail(translate("tariffload",
                           "rate '%1' is not a number from 0 to 99.99 with at most 2 decimals")
                     .arg(shownText(f[2])));
        if (!isVat(f[3]))
            fail(translate("tariffload", "VAT rate '%1' is not a whole number from 0 to 255")
                     .arg(shownText(f[3])));
        lastCode = code;
        ++data.lineCount_;
        data.lastFileLine_ = record.line;
        // Both vectors grow together, so that fileLine(i) belongs to lines()[i]. The VAT text is
        // stored as read, since isVat() accepts no leading zeros.
        if (data.lines_.size() < keep) {
            data.lines_.push_back({code, f[1], rate, f[3]});
            data.fileLines_.push_back(record.line);
        }
    });
    // Without a tariff line, insertLines() would give an insert with no rows, which is not a valid
    // statement.
    if (data.lineCount_ == 0)
        throw baza::DbError(baza::translate("tariffload", "Tariff data file %1 holds no tariff lines")
                                .arg(shownText(path)));
    return data;
}

std::vector<std::string> TariffData::insertLines() const {
    std::vector<std::string> out;
    out.reserve(lines_.size() + 1);
    out.push_back("INSERT INTO `tarifa2019` VALUES");
    for (size_t i = 0; i < lines_.size(); ++i) {
        const TariffLine& l = lines_[i];
        out.push_back("('" + l.code + "','" + l.unit + "'," + l.rate + "," + l.vat + ")" +
                      (i + 1 < lines_.size() ? "," : ""));
    }
    return out;
}

} // namespace tariffload
