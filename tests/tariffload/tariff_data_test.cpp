// The sample list against the published figures of the 2019 tariff, read
// through the program's own reader, and the staging insert text.
#include "tariff_test_util.h"

#include <baza_data/db_error.h>
#include <baza_data/statement.h>

#include <gtest/gtest.h>

#include <map>
#include <set>

using tariffload::TariffData;
using tariffload::TariffLine;
using tariffload::test::shippedData;

namespace {

// Tallies the shipped lines under the value that key returns, so the counts add up to the number
// of lines. Callers name the key type, as in countBy<bool>, because it can't be deduced from a
// lambda.
template <class Key> std::map<Key, int> countBy(const std::function<Key(const TariffLine&)>& key) {
    std::map<Key, int> out;
    for (const TariffLine& l : shippedData().lines())
        ++out[key(l)];
    return out;
}

TEST(TariffData, ShippedFileHasTheCodesOfThe2019Tariff) {
    const auto& lines = shippedData().lines();
    // Asserted before front() and back(), which are undefined on an empty vector.
    ASSERT_EQ(lines.size(), 10705u);
    EXPECT_EQ(lines.front().code, "0101210000");
    EXPECT_EQ(lines.back().code, "9706000000");
    const auto chapters =
        countBy<std::string>([](const TariffLine& l) { return l.code.substr(0, 2); });
    // 96 different chapters between 01 and 97 mean that one number of that range does not occur.
    // The map sorts its keys as text, which for two digits is also number order, so begin() and
    // rbegin() are the lowest and highest chapter.
    EXPECT_EQ(chapters.size(), 96u);
    EXPECT_EQ(chapters.begin()->first, "01");
    EXPECT_EQ(chapters.rbegin()->first, "97");
    const auto endings = countBy<bool>([](const TariffLine& l) { return l.code.ends_with("00"); });
    // The two counts cover the list: 9276 + 1429 = 10705.
    EXPECT_EQ(endings.at(true), 9276);
    EXPECT_EQ(endings.at(false), 1429);
}

TEST(TariffData, ShippedFileHasTheRunOf0106190000) {
    const auto& lines = shippedData().lines();
    size_t start = 0;
    while (start < lines.size() && lines[start].code != "0106190000")
        ++start;
    // When the code isn't found, start equals lines.size() and this fails, so lines[start + i]
    // below stays within the vector.
    ASSERT_LT(start + 58, lines.size());
    for (int i = 1; i <= 58; ++i) {
        const TariffLine& l = lines[start + i];
        // Ten digits and the closing NUL. For i = 7 the text is 0106190007.
        char code[11];
        std::snprintf(code, sizeof code, "01061900%02d", i);
        EXPECT_EQ(l.code, code);
        EXPECT_EQ(std::tie(l.unit, l.rate, l.vat),
                  std::tie(lines[start].unit, lines[start].rate, lines[start].vat))
            << l.code;
    }
}

TEST(TariffData, ShippedFileHasThe28Units) {
    // These counts add up to 10705, so no line is left with a unit outside the table.
    const std::map<std::string, int> expected = {
        {"KGM", 7910}, {"PCS", 1743}, {"MTK", 432}, {"LTR", 160}, {"MTQ", 149}, {"PRS", 104},
        {"LPA", 57},   {"GRM", 50},   {"KSD", 17},  {"MTR", 13},  {"KNI", 12},  {"MIL", 9},
        {"GFI", 7},    {"KDW", 5},    {"KPP", 5},   {"KPO", 5},   {"CTM", 5},   {"NCL", 5},
        {"KUR", 4},    {"CCT", 3},    {"TJO", 2},   {"CEN", 2},   {"EAB", 1},   {"MWH", 1},
        {"KSH", 1},    {"KOH", 1},    {"KHY", 1},   {"KMA", 1}};
    // A map drops a repeated key without a word; this catches a unit typed twice in the table
    // above.
    ASSERT_EQ(expected.size(), 28u);
    EXPECT_EQ(countBy<std::string>([](const TariffLine& l) { return l.unit; }), expected);
}

TEST(TariffData, ShippedFileHasThe38RatesAndTwoVatRates) {
    const auto rates = countBy<std::string>([](const TariffLine& l) { return l.rate; });
    EXPECT_EQ(rates.size(), 38u);
    const std::map<std::string, int> listed = {
        {"0", 4498}, {"5", 1155}, {"15", 1149}, {"10", 894}, {"17.5", 393}};
    // The five listed rates cover 8089 lines; the other 33 share the remaining 2616. A missing
    // rate counts as 0 here, where at() alone would throw and end the test.
    for (const auto& [rate, count] : listed)
        EXPECT_EQ(rates.count(rate) ? rates.at(rate) : 0, count) << rate;
    // 0 is the most common, then 5, 15 and 10.
    std::vector<std::pair<int, std::string>> byCount;
    for (const auto& [rate, count] : rates)
        byCount.push_back({count, rate});
    // Sorting through reverse iterators puts the highest count first; equal counts fall back to
    // the rate text, highest first.
    std::sort(byCount.rbegin(), byCount.rend());
    ASSERT_GE(byCount.size(), 4u);
    EXPECT_EQ(byCount[0].second, "0");
    EXPECT_EQ(byCount[1].second, "5");
    EXPECT_EQ(byCount[2].second, "15");
    EXPECT_EQ(byCount[3].second, "10");

    std::set<std::string> fractional, wholeOutOfRange;
    // Rates with a point are checked against an exact set, whole ones against the upper bound of
    // 60.
    for (const auto& [rate, count] : rates) {
        if (rate.find('.') != std::string::npos)
            fractional.insert(rate);
        else if (std::stoi(rate) > 60)
            wholeOutOfRange.insert(rate);
    }
    EXPECT_EQ(fractional,
              (std::set<std::string>{"2.1", "2.5", "3.7", "5.5", "6.5", "12.5", "17.5"}));
    EXPECT_TRUE(wholeOutOfRange.empty());

    EXPECT_EQ(countBy<std::string>([](const TariffLine& l) { return l.vat; }),
              (std::map<std::string, int>{{"18", 8198}, {"5", 2507}}));
}

TEST(TariffData, ShippedFileHasTheTellingRows) {
    const std::vector<TariffLine> telling = {
        {"0101210000", "PCS", "0", "5"},    {"0106190001", "KGM", "0", "18"},
        {"2402201000", "MIL", "60", "18"},  {"2705000000", "EAB", "0", "18"},
        {"2711110000", "TJO", "2", "18"},   {"2716000000", "MWH", "0", "18"},
        {"2905110000", "KGM", "5.5", "18"}, {"8537109500", "KGM", "2.1", "18"},
        {"8544300000", "KGM", "3.7", "18"}, {"9021211000", "CEN", "0", "5"},
        {"9706000000", "KGM", "7", "18"}};
    std::map<std::string, TariffLine> byCode;
    for (const TariffLine& l : shippedData().lines())
        byCode[l.code] = l;
    for (const TariffLine& t : telling) {
        // Stops before at() would throw for a code that the list lacks.
        ASSERT_TRUE(byCode.count(t.code)) << t.code;
        const TariffLine& l = byCode.at(t.code);
        EXPECT_EQ(std::tie(l.unit, l.rate, l.vat), std::tie(t.unit, t.rate, t.vat)) << t.code;
    }
}

TEST(TariffData, InsertTextHasOneLinePerRowJoinedWithCrLf) {
    const std::vector<std::string> lines = shippedData().insertLines();
    // One opening line and 10705 rows.
    ASSERT_EQ(lines.size(), 10706u);
    EXPECT_EQ(lines[0], "INSERT INTO `tarifa2019` VALUES");
    EXPECT_EQ(lines[1], "('0101210000','PCS',0,5),");
    EXPECT_EQ(lines.back(), "('9706000000','KGM',7,18)");
    for (size_t i = 1; i < lines.size(); ++i) {
        const TariffLine& l = shippedData().lines()[i - 1];
        const std::string expected = "('" + l.code + "','" + l.unit + "'," + l.rate + "," + l.vat +
                                     ")" + (i + 1 < lines.size() ? "," : "");
        ASSERT_EQ(lines[i], expected) << "line " << i;
    }
    // The statement holds the text as one request, lines joined with CR LF.
    const std::string text = baza::joinLines(lines);
    EXPECT_NE(text.find("VALUES\r\n('0101210000','PCS',0,5),\r\n('0101291000'"), std::string::npos);
    // The first LF must come right after the first CR, so no bare LF stands before it.
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
    // The shortest row, such as ('0101210000','PCS',0,5), takes 27 bytes with its comma and CR LF;
    // 10705 of those make 289,035 bytes, inside these bounds.
    EXPECT_GT(text.size(), 250000u);
    EXPECT_LT(text.size(), 350000u);
}

} // namespace
