// The unattended driver: probes the server, stages and merges the 2019 tariff
// into `baza` and then `baza1` where each still needs it, and closes the window.
// It talks to the window only through LoaderView, so tests run it without one.
#pragma once

#include "tariff_data.h"
#include "tariff_merge.h"

#include <baza_data/own_text.h>
#include <baza_data/query.h>
#include <baza_data/server_lock.h>
#include <baza_data/statement.h>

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
    virtual void closeWindow() = 0;
    // A database's run has ended: `loaded` when it was loaded now, false when
    // it already had the 2019 tariff. The window shows nothing for it.
    virtual void databaseDone(const std::string& database, bool loaded) {
        (void)database;
        (void)loaded;
    }
    // A step of a database's run has ended: `step` says what it did
    // ("staged", "columns added", "merged", "staging dropped"), `components`
    // the catalogue's names of its statements.
    virtual void stepDone(const std::string& database, const baza::OwnText& step,
                          const std::string& components, double seconds) {
        (void)database;
        (void)step;
        (void)components;
        (void)seconds;
    }
};

// The server-wide lock that one load holds from its first step to its last,
// over both databases: two loads would stage and insert the same lines twice.
inline constexpr const char* loadLockName = "baza-tools.tariffload";

class Loader {
  public:
    Loader(baza::Connection& connection, const TariffData& data, LoaderView& view);

    // The whole load: the baza run, then the baza1 run where the server has
    // baza1 and it still needs loading, then the window closed. Before
    // anything else it makes sure that the account sees every database and
    // takes the load lock; either failing raises baza::DbError and nothing is
    // written. Any error stops the load where it happened, the lock held.
    void load();

  private:
    // What a database still needs, as its two probes tell.
    enum class Need {
        Nothing,
        Fresh,  // no y2019 yet
        Resume, // y2019 there, but a walk that did not complete left its staging table
    };
    // The two probes of one database.
    struct Probes {
        baza::Query column;  // s1, s2: tarifi.y2019
        baza::Query staging; // t1, t2: tarifa2019
    };

    // The account's rights and the lock, as load needs them.
    void claimTheServer();
    // The staging probe is asked only when the column is there.
    Need need(Probes& probes);
    // The run on `baza`, where the connection starts: the staging table is
    // dropped whether or not the database needed loading.
    void loadBaza(Need needed);
    // The run on `baza1`, by the probe the driver took just before it.
    void loadBaza1(Need needed);
    // Fills a fresh staging table; a leftover one is dropped first.
    void stage();
    // Staging and the merge's schema part: the whole of it for a fresh
    // database, only what is still missing for an interrupted one.
    void prepare(Need needed);
    // The end of a complete load: the lock given back, the window closed.
    void finish();
    // Runs one step of the current database's run and tells the view when it ended.
    // `components` is asked once the step has run.
    template <class Step, class Components>
    void timed(const baza::OwnText& step, Components&& components, Step&& run);

    baza::Connection& connection_;
    LoaderView& view_;
    baza::ServerLock lock_;

    // The components under their catalogue names.
    baza::Statement createStaging_; // CreateTarifi
    baza::Statement fillStaging_;   // InsertTarifi, made from the data
    baza::Statement dropStaging_;   // drop
    baza::Query baza1Probe_;        // qBaza1
    Probes bazaProbes_;             // s1, t1
    Probes baza1Probes_;            // s2, t2
    TariffMerge merge_;
};

} // namespace tariffload
