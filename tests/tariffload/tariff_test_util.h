// Helpers of the tariffload tests: the data files, the staging of a data set
// on a connection, and checks of a merged tarifi against a data set.
#pragma once

#include <tariff_data.h>
#include <test_db.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace baza {
class Connection;
}

namespace tariffload::test {

inline std::string shippedDataPath() {
    return baza::test::sourcePath("tariffload/data/tariff_2019.sample.txt");
}
inline std::string smallDataPath() {
    return baza::test::fixturePath("tariffload_small.txt");
}

const TariffData& shippedData();
const TariffData& smallData();

// "17.5" -> "17.50", "0" -> "0.00": how decimal(5,2) reads a rate back.
std::string asDecimal(const std::string& rate);

// Staging as the loader does it, with its statements: drop, create, fill.
void stage(baza::Connection& conn, const TariffData& data);

// `database` holding the tarifi of the merge cases (tariffload_merge.sql).
void loadMergeFixture(baza::test::AdminDb& admin, const std::string& database);

// All rows of `database`.tarifi in id order, every column as text.
std::vector<std::vector<baza::Value>> tarifiRows(baza::test::AdminDb& admin,
                                                 const std::string& database);

bool tableExists(baza::test::AdminDb& admin, const std::string& database, const std::string& table);
bool columnExists(baza::test::AdminDb& admin, const std::string& database, const std::string& table,
                  const std::string& column);

// Fails the test unless every line of `data` stands in `database`.tarifi with
// its 2019 values on every row of its code, and no other row is marked 2019.
void expectMerged(baza::test::AdminDb& admin, const std::string& database, const TariffData& data,
                  bool stagingDropped = true);

// The scratch server's option file with another user and password, in its
// private folder under `name`.
std::string optionFileFor(const std::string& name, const std::string& user,
                          const std::string& password);
// The scratch server's option file with a wrong password.
std::string wrongPasswordOptionFile();

// The statements that every session but `admin`'s sent while `run` ran, in
// order, read from the server's general log.
std::vector<std::string> statementsSentDuring(baza::test::AdminDb& admin,
                                              const std::function<void()>& run);

} // namespace tariffload::test
