// The driver over baza and baza1 without a window, for the loader's tests: a
// program start with a view that records what the window would show, the
// databases in the states a start may find, the load lock's holder.
#pragma once

#include <baza_data/connection.h>
#include <baza_data/connection_settings.h>
#include <baza_data/value.h>
#include <loader.h>
#include <test_db.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tariffload::test {

// A component's text as the server's general log shows it: without the
// trailing blanks (those of CreateTarifi's last line).
std::string loggedText(const char* name);

// What the window shows.
class FakeView : public LoaderView {
  public:
    void setMarker(const std::string& text) override { marker_ = text; }
    const std::string& marker() const { return marker_; }
    void setBar(int position) override {
        bar = position;
        ++barChanges;
        if (onProgress)
            onProgress(barChanges);
    }
    void stepBar() override {
        bar = std::min(bar + 1, 6979);
        ++barChanges;
        if (onProgress)
            onProgress(barChanges);
    }
    void disableDriver() override { driverDisabled = true; }
    void closeWindow() override { ++closes; }

    std::string marker_ = "Label1";
    int bar = 0;
    int barChanges = 0;
    bool driverDisabled = false;
    int closes = 0;
    std::function<void(int)> onProgress;
};

// One program start: the connection, the loader and its view.
struct Start {
    explicit Start(const TariffData& data,
                   baza::ConnectionSettings settings = baza::test::scratchSettings());
    void run();
    // Runs and gives the statements the program sent, from the general log.
    std::vector<std::string> runLogged(baza::test::AdminDb& admin);
    baza::Connection conn;
    FakeView view;
    std::unique_ptr<Loader> loader;
};

// Which session holds the load lock: its connection id, or none.
baza::Value lockHolder(baza::test::AdminDb& admin);

enum class Db { Absent, Fresh, Loaded, Broken };

// `name` in the state given: absent, as released, loaded (the 2019 columns
// and a line marked), or broken so that c1 fails on it.
void prepare(baza::test::AdminDb& admin, const std::string& name, Db state);

} // namespace tariffload::test
