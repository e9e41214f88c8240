#include "tariff_merge.h"

#include "catalogue.h"

#include <baza_data/connection.h>

namespace tariffload {
namespace {

baza::Value part(const baza::Value& code, size_t from, size_t length) {
    if (!code)
        return std::nullopt;
    return from < code->size() ? code->substr(from, length) : std::string();
}

// The collation of the staging column (CreateTarifi: cp1251) and of the
// application's tables. Where `tarifa` compares under it, a join of tarifi and
// the staging table matches exactly the rows that `where tarifa=:tar` does.
const char* const stagingCollation = "cp1251_general_ci";

const char* const newLineText = "тарифа 2019";

} // namespace

TariffMerge::TariffMerge(baza::Connection& connection)
    : addColumns_(catalogue::statement(connection, "c1")),
      save2018Values_(catalogue::statement(connection, "c2")),
      stagedRows_(catalogue::query(connection, "dopolna")),
      rowsOfCode_(catalogue::query(connection, "dopolna1")),
      insertLine_(catalogue::statement(connection, "c")),
      firstRowOf2019_(catalogue::query(connection, "q2019")),
      tarifaCollation_(catalogue::query(connection, "qTarifaCollation")),
      stagedCount_(catalogue::query(connection, "qStagedCount")),
      indexStaging_(catalogue::statement(connection, "IndexStaging")),
      updateKnownLines_(catalogue::statement(connection, "UpdateKnownLines")),
      insertNewLines_(catalogue::statement(connection, "InsertNewLines")) {}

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

bool TariffMerge::joinsWithStaging() {
    if (baza::isMissing(tarifaCollation_))
        return false;
    return tarifaCollation_.field("collation_name") == stagingCollation;
}

void TariffMerge::walk(const ProgressStep& step, StepOrder order) {
    if (joinsWithStaging())
        mergeSetBased(step);
    else
        walkRowByRow(step, order);
}

// Two statements for all staged lines: the known ones written over their rows,
// then the new ones inserted. Run again after a cut, the first writes the same
// values again and the second adds only what is still missing, so a resumed
// merge ends as an uninterrupted one. The progress steps, one per staged line,
// come between the two.
void TariffMerge::mergeSetBased(const ProgressStep& step) {
    walkedWith_ = "IndexStaging, UpdateKnownLines, InsertNewLines";
    stagedCount_.close();
    stagedCount_.open();
    const int staged = std::stoi(stagedCount_.field("staged").value_or("0"));
    stagedCount_.close();
    indexStaging_.execute();
    updateKnownLines_.execute();
    if (step)
        for (int i = 0; i < staged; ++i)
            step();
    insertNewLines_.setParam(0, newLineText);
    insertNewLines_.execute();
}

// Under a collation whose rule the join would not follow, the server is asked
// for the rows of each staged code, one code at a time.
void TariffMerge::walkRowByRow(const ProgressStep& step, StepOrder order) {
    walkedWith_ = "dopolna, dopolna1, c";
    stagedRows_.close();
    stagedRows_.open();
    while (!stagedRows_.eof()) {
        mergeStagedRow();
        if (order == StepOrder::BeforeMove && step)
            step();
        stagedRows_.next();
        if (order == StepOrder::AfterMove && step)
            step();
    }
}

void TariffMerge::mergeStagedRow() {
    const baza::Value code = stagedRows_.field("tarifa");
    const baza::Value rate = stagedRows_.field("cs");
    const baza::Value unit = stagedRows_.field("em");
    const baza::Value vat = stagedRows_.field("ddv");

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
    insertLine_.setParam(4, newLineText);
    insertLine_.setParam(5, rate);
    insertLine_.setParam(6, unit);
    insertLine_.setParam(7, code);
    insertLine_.setParam(8, vat);
    insertLine_.execute();
}

} // namespace tariffload
