/*
 * Control runs down from load(): the server is claimed, each database's two probes become a Need,
 * and prepare() and the merge walk do what that Need calls for, with timed() reporting the steps
 * to the view. The staging statements and the merge are used for both databases over one shared
 * connection, so the work on baza must be finished before loadBaza1() switches it. No exception is
 * caught here, so a failing step ends the whole load and finish() is not reached.
 */
#include "loader.h"

#include "catalogue.h"

#include <baza_data/connection.h>

#include <chrono>

namespace tariffload {

Loader::Loader(baza::Connection& connection, const TariffData& data, LoaderView& view)
    : connection_(connection), view_(view), claim_(connection, loadLockName, {"baza", "baza1"}),
      createStaging_(catalogue::statement(connection, "CreateTarifi")),
      fillStaging_(connection, "InsertTarifi", data.insertLines()),
      dropStaging_(catalogue::statement(connection, "drop")),
      baza1Probe_(catalogue::query(connection, "qBaza1")),
      bazaProbes_{catalogue::query(connection, "s1"), catalogue::query(connection, "t1")},
      baza1Probes_{catalogue::query(connection, "s2"), catalogue::query(connection, "t2")},
      merge_(connection) {}

template <class Step, class Components>
void Loader::timed(const baza::OwnText& step, Components&& components, Step&& run) {
    // When run() throws, stepDone is not called, so a reported step is one that completed. The
    // steady clock keeps a change of the system time out of the duration.
    const auto start = std::chrono::steady_clock::now();
    run();
    view_.stepDone(connection_.database(), step, std::string(components()),
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

namespace {

// Only the pointer is captured, so the text must outlive the step, as the string literals passed
// here do.
auto named(const char* components) {
    return [components] { return components; };
}

} // namespace

Loader::Need Loader::need(Probes& probes) {
    // Without the column the answer is Fresh even if a staging table was left behind, as stage()
    // replaces it.
    if (baza::isMissing(probes.column))
        return Need::Fresh;
    return baza::isMissing(probes.staging) ? Need::Nothing : Need::Resume;
}

void Loader::stage() {
    dropStaging_.execute();
    createStaging_.execute();
    fillStaging_.execute();
}

void Loader::prepare(Need needed) {
    using baza::translate;
    timed(translate("tariffload", "staged"), named("drop, CreateTarifi, InsertTarifi"),
          [&] { stage(); });
    // A Resume whose walk has started needs neither branch: merging goes on from the fresh staging
    // table.
    if (needed == Need::Fresh) {
        timed(translate("tariffload", "columns added"), named("c1, c2"), [&] { merge_.extend(); });
    } else if (!merge_.walkStarted()) {
        // Interrupted between the new columns and the first merged row: the
        // 2018 values are still in place to be saved.
        timed(translate("tariffload", "2018 values saved"), named("c2"),
              [&] { merge_.saveYear2018(); });
    }
}

void Loader::claimTheServer() {
    // An account that cannot see baza1 would find no baza1, load baza alone
    // and end as if all were done.
    claim_.claim(baza::translate("tariffload", "Another tariff load is running on this server "
                                               "(%1); this start changes nothing. Start "
                                               "tariffload again once that load has ended"));
}

void Loader::finish() {
    claim_.release();
    view_.closeWindow();
}

void Loader::load() {
    claimTheServer();
    const bool hasBaza1 = !baza::isMissing(baza1Probe_);
    view_.setMarker(hasBaza1 ? "2" : "1");
    view_.disableDriver();
    view_.setBar(10);
    loadBaza(need(bazaProbes_));
    // baza1 is probed only after the baza run, just before its own.
    if (hasBaza1)
        loadBaza1(need(baza1Probes_));
    finish();
}

void Loader::loadBaza(Need needed) {
    if (needed != Need::Nothing) {
        prepare(needed);
        timed(
            baza::translate("tariffload", "merged"), [&] { return merge_.walkedWith(); },
            [&] { merge_.walk([this] { view_.setBar(20); }, TariffMerge::StepOrder::BeforeMove); });
    }
    // This must follow the walk: if the walk fails, the staging table left behind is what makes
    // need() answer Resume at the next start.
    timed(baza::translate("tariffload", "staging dropped"), named("drop"),
          [&] { dropStaging_.execute(); });
    view_.databaseDone("baza", needed != Need::Nothing);
}

void Loader::loadBaza1(Need needed) {
    if (needed == Need::Nothing) {
        view_.databaseDone("baza1", false);
        return;
    }
    // The staging statements name no database, so the switch has to come before prepare().
    connection_.switchDatabase("baza1");
    connection_.connect();
    prepare(needed);
    view_.setBar(10);
    timed(
        baza::translate("tariffload", "merged"), [&] { return merge_.walkedWith(); },
        [&] { merge_.walk([this] { view_.stepBar(); }, TariffMerge::StepOrder::AfterMove); });
    timed(baza::translate("tariffload", "staging dropped"), named("drop"),
          [&] { dropStaging_.execute(); });
    view_.databaseDone("baza1", true);
}

} // namespace tariffload
