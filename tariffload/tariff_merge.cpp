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

} // namespace

TariffMerge::TariffMerge(baza::Connection& connection)
    : c1(connection, "c1", catalogue::c1), c2(connection, "c2", catalogue::c2),
      dopolna(connection, "dopolna", catalogue::dopolna),
      dopolna1(connection, "dopolna1", catalogue::dopolna1), c(connection, "c", catalogue::c),
      q2019(connection, "q2019", catalogue::q2019) {}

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

void TariffMerge::walk(const ProgressStep& step, StepOrder order) {
    dopolna.close();
    dopolna.open();
    while (!dopolna.eof()) {
        mergeStagedRow();
        if (order == StepOrder::BeforeMove && step)
            step();
        dopolna.next();
        if (order == StepOrder::AfterMove && step)
            step();
    }
}

void TariffMerge::mergeStagedRow() {
    const baza::Value code = dopolna.field("tarifa");
    const baza::Value rate = dopolna.field("cs");
    const baza::Value unit = dopolna.field("em");
    const baza::Value vat = dopolna.field("ddv");

    dopolna1.close();
    dopolna1.setParam(0, code);
    dopolna1.open();
    if (dopolna1.rowCount() != 0) {
        while (!dopolna1.eof()) {
            dopolna1.edit();
            dopolna1.setField("stapka", rate);
            dopolna1.setField("em", unit);
            dopolna1.setField("ddv", vat);
            dopolna1.setField("y2019", "1");
            dopolna1.setField("vazido", "2019-12-31");
            dopolna1.applyUpdates();
            dopolna1.next();
        }
        return;
    }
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
