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
    : c1(connection, "c1", catalogue::c1), c2(connection, "c2", catalogue::c2),
      dopolna(connection, "dopolna", catalogue::dopolna),
      dopolna1(connection, "dopolna1", catalogue::dopolna1), c(connection, "c", catalogue::c),
      q2019(connection, "q2019", catalogue::q2019),
      qTarifi(connection, "qTarifi", catalogue::qTarifi),
      qTarifaCollation(connection, "qTarifaCollation", catalogue::qTarifaCollation) {}

void TariffMerge::run(const ProgressStep& step, StepOrder order) {
    extend();
    walk(step, order);
}

void TariffMerge::extend() {
    c1.execute();
    c2.execute();
}

void TariffMerge::saveYear2018() {
    c2.execute();
}

bool TariffMerge::walkStarted() {
    return !baza::isMissing(q2019);
}

bool TariffMerge::codesMatchHere() {
    if (baza::isMissing(qTarifaCollation))
        return false;
    return qTarifaCollation.field("collation_name") == matchedCollation;
}

void TariffMerge::readTarifi() {
    qTarifi.close();
    qTarifi.open();
    rowsByCode_.clear();
    const int field = qTarifi.fieldIndex("tarifa");
    for (int row = 0; row < qTarifi.rowCount(); ++row)
        if (const baza::Value code = qTarifi.value(row, field))
            rowsByCode_[matchKey(*code)].push_back(row);
}

// Without an index on `tarifa` every query by code scans the whole table; read
// once, the rows of each code are found here, and each staged row costs only
// its writes, the same statements in the same order.
void TariffMerge::walk(const ProgressStep& step, StepOrder order) {
    const bool matchedHere = codesMatchHere();
    if (matchedHere)
        readTarifi();
    dopolna.close();
    dopolna.open();
    while (!dopolna.eof()) {
        mergeStagedRow(matchedHere);
        if (order == StepOrder::BeforeMove && step)
            step();
        dopolna.next();
        if (order == StepOrder::AfterMove && step)
            step();
    }
    qTarifi.close();
    rowsByCode_.clear();
}

void TariffMerge::mergeStagedRow(bool matchedHere) {
    const baza::Value code = dopolna.field("tarifa");
    const baza::Value rate = dopolna.field("cs");
    const baza::Value unit = dopolna.field("em");
    const baza::Value vat = dopolna.field("ddv");

    if (matchedHere) {
        const auto found = code ? rowsByCode_.find(*code) : rowsByCode_.end();
        if (found == rowsByCode_.end()) {
            insert(code, rate, unit, vat);
            return;
        }
        for (int row : found->second) {
            qTarifi.moveTo(row);
            update(qTarifi, rate, unit, vat);
        }
        return;
    }

    dopolna1.close();
    dopolna1.setParam(0, code);
    dopolna1.open();
    if (dopolna1.rowCount() == 0) {
        insert(code, rate, unit, vat);
        return;
    }
    while (!dopolna1.eof()) {
        update(dopolna1, rate, unit, vat);
        dopolna1.next();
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
    c.setParam(0, part(code, 0, 4));
    c.setParam(1, part(code, 4, 2));
    c.setParam(2, part(code, 6, 2));
    c.setParam(3, part(code, 8, 2));
    c.setParam(4, "тарифа 2019");
    c.setParam(5, rate);
    c.setParam(6, unit);
    c.setParam(7, code);
    c.setParam(8, vat);
    c.execute();
}

} // namespace tariffload
