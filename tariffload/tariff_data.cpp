#include "tariff_data.h"

#include <db_error.h>

#include <QCoreApplication>
#include <QFileInfo>

#include <fstream>
#include <sstream>

namespace tariffload {
namespace {

bool allDigits(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

bool isCode(const std::string& s) {
    return s.size() == 10 && allDigits(s);
}

bool isUnit(const std::string& s) {
    return s.size() == 3 && s.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos;
}

// 0 to 99.99, at most two decimals, no sign, exponent or leading zeros: the
// text goes into the insert as it stands and must fit decimal(5,2).
bool isRate(const std::string& s) {
    const size_t dot = s.find('.');
    const std::string whole = s.substr(0, dot);
    if (!allDigits(whole) || whole.size() > 2 || (whole.size() > 1 && whole[0] == '0'))
        return false;
    if (dot == std::string::npos)
        return true;
    const std::string fraction = s.substr(dot + 1);
    return allDigits(fraction) && fraction.size() <= 2;
}

// A whole number 0 to 255 (the staging column is tinyint unsigned).
bool isVat(const std::string& s) {
    if (!allDigits(s) || s.size() > 3 || (s.size() > 1 && s[0] == '0'))
        return false;
    return std::stoi(s) <= 255;
}

std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

} // namespace

TariffData TariffData::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw baza::DbError("Cannot read the tariff data file " + path);
    TariffData data;
    data.path_ = path;
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& what) {
        throw baza::DbError("Tariff data file " + path + ", line " + std::to_string(number) + ": " +
                            what);
    };
    while (std::getline(in, line)) {
        ++number;
        const std::vector<std::string> f = splitTabs(line);
        if (f.size() != 4)
            fail("expected 4 fields separated by tabs, found " + std::to_string(f.size()));
        if (!isCode(f[0]))
            fail("code '" + f[0] + "' is not ten digits");
        if (!data.lines_.empty() && f[0] <= data.lines_.back().code)
            fail("code " + f[0] + " does not follow " + data.lines_.back().code +
                 " in ascending order");
        if (!isUnit(f[1]))
            fail("unit '" + f[1] + "' is not three upper-case letters");
        if (!isRate(f[2]))
            fail("rate '" + f[2] + "' is not a number from 0 to 99.99 with at most 2 decimals");
        if (!isVat(f[3]))
            fail("VAT rate '" + f[3] + "' is not a whole number from 0 to 255");
        data.lines_.push_back({f[0], f[1], f[2], f[3]});
    }
    if (in.bad())
        throw baza::DbError("Cannot read the tariff data file " + path);
    if (data.lines_.empty())
        throw baza::DbError("Tariff data file " + path + " holds no tariff lines");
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

std::string tariffDataPath() {
    std::vector<std::string> candidates;
    if (QCoreApplication::instance())
        candidates.push_back(QCoreApplication::applicationDirPath().toStdString() +
                             "/../share/baza-tools/tariff_2019.txt");
    candidates.push_back(BAZA_TARIFF_DATA_FILE);
    for (const std::string& c : candidates)
        if (QFileInfo(QString::fromStdString(c)).isFile())
            return QFileInfo(QString::fromStdString(c)).canonicalFilePath().toStdString();
    std::string tried;
    for (const std::string& c : candidates)
        tried += (tried.empty() ? "" : ", ") + c;
    throw baza::DbError("Cannot find the tariff data file tariff_2019.txt (looked for " + tried +
                        ")");
}

} // namespace tariffload
