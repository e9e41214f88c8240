/*
 * Gives the tests their input, puts databases into a known state and checks what a load left
 * behind. Data sets are parsed once per process and shared by const reference, so the data a
 * window loads can be the same object the check compares against. Checks go through the AdminDb
 * passed in and read values as text, so expected values must be spelled the way the server prints
 * them. Option files are rewritten copies of the scratch server's own.
 */
#include "tariff_test_util.h"

#include <baza_data/statement.h>
#include <catalogue.h>
#include <general_log.h>

#include <fstream>

#include <gtest/gtest.h>

#include <set>

namespace tariffload::test {

// The function-local static is loaded on the first call, and later calls return the same object.
const TariffData& shippedData() {
    static const TariffData data = TariffData::load(shippedDataPath());
    return data;
}

const TariffData& smallData() {
    static const TariffData data = TariffData::load(smallDataPath());
    return data;
}

// Pads to two decimals: in "17.5" the point is at 2 and the size is 4, so one digit follows it and
// one zero is added. The count is unsigned, so a rate may have at most two digits after the point.
std::string asDecimal(const std::string& rate) {
    const size_t dot = rate.find('.');
    if (dot == std::string::npos)
        return rate + ".00";
    return rate + std::string(2 - (rate.size() - dot - 1), '0');
}

void stage(baza::Connection& conn, const TariffData& data) {
    catalogue::statement(conn, "drop").execute();
    catalogue::statement(conn, "CreateTarifi").execute();
    baza::Statement(conn, "InsertTarifi", data.insertLines()).execute();
}

void loadMergeFixture(baza::test::AdminDb& admin, const std::string& database) {
    admin.recreateDatabase(database);
    admin.loadFile(baza::test::fixturePath("tariffload_merge.sql"), database);
}

std::vector<std::vector<baza::Value>> tarifiRows(baza::test::AdminDb& admin,
                                                 const std::string& database) {
    return admin.rows("SELECT * FROM `" + database + "`.tarifi ORDER BY id");
}

bool tableExists(baza::test::AdminDb& admin, const std::string& database,
                 const std::string& table) {
    // A missing database simply yields no rows, so the answer is false rather than an SQL error.
    return !admin
                .rows("SELECT 1 FROM information_schema.tables WHERE table_schema='" + database +
                      "' AND table_name='" + table + "'")
                .empty();
}

bool columnExists(baza::test::AdminDb& admin, const std::string& database, const std::string& table,
                  const std::string& column) {
    return !admin
                .rows("SELECT 1 FROM information_schema.columns WHERE table_schema='" + database +
                      "' AND table_name='" + table + "' AND column_name='" + column + "'")
                .empty();
}

void expectMerged(baza::test::AdminDb& admin, const std::string& database, const TariffData& data,
                  bool stagingDropped) {
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_TRUE(columnExists(admin, database, "tarifi", "y2019")) << database;
    std::map<std::string, const TariffLine*> byCode;
    for (const TariffLine& line : data.lines())
        byCode[line.code] = &line;
    // Codes, not rows, are counted here, because one code may stand on several rows.
    std::set<std::string> seen;
    int wrong = 0;
    for (const auto& row : admin.rows("SELECT tarifa, stapka, em, ddv, y2019, vazido FROM `" +
                                      database + "`.tarifi")) {
        const std::string code = row[0].value_or("");
        auto it = byCode.find(code);
        if (it == byCode.end()) {
            // The count goes up for every bad row, but only the first five are printed. A NULL
            // y2019 also counts as wrong.
            if (row[4] != "0" && ++wrong <= 5)
                ADD_FAILURE() << database << ": " << code << " is not in the data but has y2019 "
                              << row[4].value_or("NULL");
            continue;
        }
        seen.insert(code);
        const TariffLine& l = *it->second;
        const std::vector<baza::Value> expected = {code, asDecimal(l.rate), l.unit, l.vat,
                                                   "1",  "2019-12-31"};
        if (row != expected && ++wrong <= 5)
            ADD_FAILURE() << database << ": row of " << code << " reads " << row[1].value_or("NULL")
                          << " " << row[2].value_or("NULL") << " " << row[3].value_or("NULL") << " "
                          << row[4].value_or("NULL") << " " << row[5].value_or("NULL")
                          << ", expected " << *expected[1] << " " << l.unit << " " << l.vat
                          << " 1 2019-12-31";
    }
    EXPECT_EQ(wrong, 0) << database;
    // Equal sizes mean every code was found; this relies on data holding each code once.
    EXPECT_EQ(seen.size(), data.lines().size()) << database << ": codes of the data not in tarifi";
    EXPECT_EQ(tableExists(admin, database, "tarifa2019"), !stagingDropped) << database;
}

std::string optionFileFor(const std::string& name, const std::string& user,
                          const std::string& password) {
    const std::string path = baza::test::privatePath(name);
    std::ifstream in(*baza::test::scratchSettings().optionFile);
    std::ofstream out(path);
    for (std::string line; std::getline(in, line);) {
        // Only lines that already start with these exact prefixes are replaced; a missing user or
        // password line is not added.
        if (line.rfind("password=", 0) == 0)
            line = "password=" + password;
        else if (line.rfind("user=", 0) == 0)
            line = "user=" + user;
        out << line << "\n";
    }
    return path;
}

std::string wrongPasswordOptionFile() {
    return optionFileFor("tariffload-wrong-password.cnf", "root", "wrong");
}

std::vector<std::string> statementsSentDuring(baza::test::AdminDb& admin,
                                              const std::function<void()>& run) {
    // Logging must start before run and stop before the statements are read.
    baza::test::GeneralLog log(admin);
    run();
    log.stop();
    return log.statements();
}

} // namespace tariffload::test
