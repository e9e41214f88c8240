#include "loader.h"

#include "catalogue.h"
#include "shown_text.h"

#include <account_rights.h>
#include <connection.h>
#include <db_error.h>
#include <server_sessions.h>

namespace tariffload {

Loader::Loader(baza::Connection& connection, const TariffData& data, LoaderView& view)
    : connection_(connection), view_(view), lock_(connection, loadLockName),
      CreateTarifi(connection, "CreateTarifi", catalogue::CreateTarifi),
      InsertTarifi(connection, "InsertTarifi", data.insertLines()),
      drop(connection, "drop", catalogue::drop), qBaza1(connection, "qBaza1", catalogue::qBaza1),
      s1(connection, "s1", catalogue::s1), s2(connection, "s2", catalogue::s2),
      t1(connection, "t1", catalogue::t1), t2(connection, "t2", catalogue::t2), merge_(connection) {
}

bool Loader::needsLoad(baza::Query& columnProbe, baza::Query& stagingProbe) {
    return baza::isMissing(columnProbe) || !baza::isMissing(stagingProbe);
}

void Loader::stage() {
    drop.execute();
    CreateTarifi.execute();
    InsertTarifi.execute();
}

void Loader::prepare(bool fresh) {
    stage();
    if (fresh) {
        merge_.extend();
    } else if (!merge_.walkStarted()) {
        // Interrupted between the new columns and the first merged row: the
        // 2018 values are still in place to be saved.
        merge_.saveYear2018();
    }
}

void Loader::claimTheServer() {
    // An account that cannot see baza1 would find no baza1, load baza alone
    // and end as if all were done.
    baza::requireSeesEveryDatabase(connection_);
    if (lock_.tryAcquire())
        return;
    // The holder's line quotes what that session runs, which any session may
    // have written: shown escaped where it cannot be shown.
    const std::optional<baza::ServerSession> holder = lock_.holder();
    throw baza::DbError("Another tariff load is running on this server (" +
                        (holder ? shownText(baza::describe(*holder))
                                : std::string("its session is not visible to this account")) +
                        "); this start changes nothing. Start tariffload again once that load "
                        "has ended");
}

void Loader::finish() {
    lock_.release();
    view_.closeWindow();
}

void Loader::loadBaza() {
    claimTheServer();
    hasBaza1_ = !baza::isMissing(qBaza1);
    view_.setMarker(hasBaza1_ ? "2" : "1");
    view_.disableDriver();
    view_.setBar(10);
    if (needsLoad(s1, t1)) {
        const bool fresh = s1.rowCount() == 0;
        prepare(fresh);
        merge_.walk([this] { view_.setBar(20); }, TariffMerge::StepOrder::BeforeMove);
    }
    drop.execute();
    if (!hasBaza1_) {
        finish();
        return;
    }
    if (!needsLoad(s2, t2)) {
        finish();
        return;
    }
    view_.startBaza1Run();
}

void Loader::loadBaza1() {
    connection_.switchDatabase("baza1");
    connection_.connect();
    // No probe of its own: the driver's s2, taken just before this run, tells
    // a fresh baza1 from one whose earlier load did not complete.
    prepare(s2.rowCount() == 0);
    view_.setBar(10);
    merge_.walk([this] { view_.stepBar(); }, TariffMerge::StepOrder::AfterMove);
    drop.execute();
    finish();
}

} // namespace tariffload
