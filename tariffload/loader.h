// The unattended driver: probes the server, stages and merges the 2019 tariff
// into `baza` and then `baza1` where each still needs it, and closes the window.
// It talks to the window only through LoaderView, so tests run it without one.
#pragma once

#include "tariff_data.h"
#include "tariff_merge.h"

#include <query.h>
#include <server_lock.h>
#include <statement.h>

#include <string>

namespace baza {
class Connection;
}

namespace tariffload {

class LoaderView {
  public:
    virtual ~LoaderView() = default;
    // Shows the marker text in Label1: "1" without baza1, "2" with it.
    virtual void setMarker(const std::string& text) = 0;
    // The progress bar: set to a position, or one step on.
    virtual void setBar(int position) = 0;
    virtual void stepBar() = 0;
    // Disables the driver's own button.
    virtual void disableDriver() = 0;
    // Starts the baza1 run the way the window does (a click from code).
    virtual void startBaza1Run() = 0;
    virtual void closeWindow() = 0;
};

// The server-wide lock that one load holds from its first step to its last,
// over both databases: two loads would stage and insert the same lines twice.
inline constexpr const char* loadLockName = "baza-tools.tariffload";

class Loader {
  public:
    Loader(baza::Connection& connection, const TariffData& data, LoaderView& view);

    // The driver and the baza run. Before anything else it makes sure that the
    // account sees every database and takes the load lock; either failing
    // raises baza::DbError and nothing is written.
    void loadBaza();
    // The baza1 run, started by the driver, which holds the lock.
    void loadBaza1();

  private:
    // The account's rights and the lock, as loadBaza needs them.
    void claimTheServer();
    // The end of a complete run: the lock given back, the window closed.
    void finish();
    // Is this database still to load: no y2019 yet, or a walk that did not
    // complete (its staging table still there)?
    bool needsLoad(baza::Query& columnProbe, baza::Query& stagingProbe);
    // Fills a fresh staging table; a leftover one is dropped first.
    void stage();
    // Staging and the merge's schema part: the whole of it for a fresh
    // database, only what is still missing for an interrupted one.
    void prepare(bool fresh);

    baza::Connection& connection_;
    LoaderView& view_;
    // Whether the server has baza1, as qBaza1 found it; Label1 only shows it.
    bool hasBaza1_ = false;
    baza::ServerLock lock_;

    baza::Statement CreateTarifi;
    baza::Statement InsertTarifi;
    baza::Statement drop;
    baza::Query qBaza1;
    baza::Query s1;
    baza::Query s2;
    baza::Query t1;
    baza::Query t2;
    TariffMerge merge_;
};

} // namespace tariffload
