#include "tariff_merge.h"

#include "catalogue.h"

#include <connection.h>

namespace tariffload {
namespace {

baza::Value part(const baza::Value& code, size_t from, size_t length) {
    if (!code)
        return std::nullopt;
    return from < code->size() ? code->substr(from, length) : std::string();
}

// The collation whose rule matchKey() follows, that of the staging column and
// of the application's tables: it ignores trailing blanks (PAD SPACE) and
// case, and no other character compares equal to a digit or pads like a
// blank. Staged codes are ten digits, so case never decides a match.
const char* const matchedCollation = "cp1251_general_ci";

std::string matchKey(const std::string& code) {
    const size_t end = code.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : code.substr(0, end + 1);
}

} // namespace

TariffMerge::TariffMerge(baza::Connection& connection)
    : addColumns_(catalogue::statement(connection, "c1")),
      save2018Values_(catalogue::statement(connection, "c2")),
      stagedRows_(catalogue::query(connection, "dopolna")),
      rowsOfCode_(catalogue::query(connection, "dopolna1")),
      insertLine_(catalogue::statement(connection, "c")),
      firstRowOf2019_(catalogue::query(connection, "q2019")),
      wholeTarifi_(catalogue::query(connection, "qTarifi")),
      tarifaCollation_(catalogue::query(connection, "qTarifaCollation")) {}

void TariffMerge::run(const ProgressStep& step, StepOrder order) {
    extend();
    walk(step, order);
}

void TariffMerge::extend() {
    addColumns_.execute();
    save2018Values_.execute();
}

void TariffMerge::saveYear2018() {
    save2018Values_.execute();
}

bool TariffMerge::walkStarted() {
    return !baza::isMissing(firstRowOf2019_);
}

bool TariffMerge::codesMatchHere() {
    if (baza::isMissing(tarifaCollation_))
        return false;
    return tarifaCollation_.field("collation_name") == matchedCollation;
}

void TariffMerge::readTarifi() {
    wholeTarifi_.close();
    wholeTarifi_.open();
    rowsByCode_.clear();
    const int field = wholeTarifi_.fieldIndex("tarifa");
    for (int row = 0; row < wholeTarifi_.rowCount(); ++row)
        if (const baza::Value code = wholeTarifi_.value(row, field))
            rowsByCode_[matchKey(*code)].push_back(row);
}

// Without an index on `tarifa` every query by code scans the whole table; read
// once, the rows of each code are found here, and each staged row costs only
// its writes, the same statements in the same order.
void TariffMerge::walk(const ProgressStep& step, StepOrder order) {
    const bool matchedHere = codesMatchHere();
    if (matchedHere)
        readTarifi();
    stagedRows_.close();
    stagedRows_.open();
    while (!stagedRows_.eof()) {
        mergeStagedRow(matchedHere);
        if (order == StepOrder::BeforeMove && step)
            step();
        stagedRows_.next();
        if (order == StepOrder::AfterMove && step)
            step();
    }
    wholeTarifi_.close();
    rowsByCode_.clear();
}

void TariffMerge::mergeStagedRow(bool matchedHere) {
    const baza::Value code = stagedRows_.field("tarifa");
    const baza::Value rate = stagedRows_.field("cs");
    const baza::Value unit = stagedRows_.field("em");
    const baza::Value vat = stagedRows_.field("ddv");

    if (matchedHere) {
        const auto found = code ? rowsByCode_.find(*code) : rowsByCode_.end();
        if (found == rowsByCode_.end()) {
            insert(code, rate, unit, vat);
            return;
        }
        for (int row : found->second) {
            wholeTarifi_.moveTo(row);
            update(wholeTarifi_, rate, unit, vat);
        }
        return;
    }

    rowsOfCode_.close();
    rowsOfCode_.setParam(0, code);
    rowsOfCode_.open();
    if (rowsOfCode_.rowCount() == 0) {
        insert(code, rate, unit, vat);
        return;
    }
    while (!rowsOfCode_.eof()) {
        update(rowsOfCode_, rate, unit, vat);
        rowsOfCode_.next();
    }
}

void TariffMerge::update(baza::Query& rows, const baza::Value& rate, const baza::Value& unit,
                         const baza::Value& vat) {
    rows.edit();
    rows.setField("stapka", rate);
    rows.setField("em", unit);
    rows.setField("ddv", vat);
    rows.setField("y2019", "1");
    rows.setField("vazido", "2019-12-31");
    rows.applyUpdates();
}

void TariffMerge::insert(const baza::Value& code, const baza::Value& rate, const baza::Value& unit,
                         const baza::Value& vat) {
    insertLine_.setParam(0, part(code, 0, 4));
    insertLine_.setParam(1, part(code, 4, 2));
    insertLine_.setParam(2, part(code, 6, 2));
    insertLine_.setParam(3, part(code, 8, 2));
    insertLine_.setParam(4, "тарифа 2019");
    insertLine_.setParam(5, rate);
    insertLine_.setParam(6, unit);
    insertLine_.setParam(7, code);
    insertLine_.setParam(8, vat);
    insertLine_.execute();
}

} // namespace tariffload
