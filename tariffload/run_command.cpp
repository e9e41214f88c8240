#include "run_command.h"

#include "connection_advice.h"
#include "loader.h"
#include "step_line.h"
#include "tariff_data.h"
#include "tariff_list_2019.h"

#include <baza_data/connection.h>
#include <baza_data/run_log.h>
#include <baza_ui/error_report.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace tariffload {
namespace {

// What the loader says, kept for the closing lines; there is nothing to show.
class ConsoleView : public LoaderView {
  public:
    explicit ConsoleView(std::ostream& out) : out_(out) {}
    void setMarker(const std::string&) override {}
    void setBar(int) override {}
    void stepBar() override {}
    void disableDriver() override {}
    void closeWindow() override {}
    void databaseDone(const std::string& database, bool loaded) override {
        lines += (loaded ? baza::translate("tariffload", "%1: 2019 tariff loaded")
                         : baza::translate("tariffload", "%1: 2019 tariff already loaded"))
                     .arg(database)
                     .shown() +
                 "\n";
    }
    // A line as each step ends, so that a roll-out's log shows how far the
    // load got.
    void stepDone(const std::string& database, const baza::OwnText& step,
                  const std::string& components, double seconds) override {
        const baza::OwnText line = stepLine(database, step, components, seconds);
        out_ << line.shown() << std::endl;
        baza::run_log::write(line.english());
    }
    std::string lines;

  private:
    std::ostream& out_;
};

// The error as the operator reads it on standard error, and in English in the
// run's log.
int fail(std::ostream& err, int code, const std::exception_ptr& thrown) {
    baza::withThrown(thrown, [&](const std::exception& error) {
        err << baza::shownError(error) << std::endl;
        baza::run_log::error(baza::withClosingDot(baza::operatorMessage(error).english()));
    });
    return code;
}

} // namespace

int runCommand(const ListChoice& choice, std::ostream& out, std::ostream& err) {
    useConnectionAdvice();
    std::unique_ptr<baza::Connection> connection;
    TariffData data;
    try {
        // The list is read and checked first, so that a bad file is named even
        // with the server down, as at a window's start.
        data = TariffData::load(tariffListPath(choice, dataFolder()), tariffLines2019);
        requireWhole2019List(data);
        connection =
            std::make_unique<baza::Connection>("MyConnection1", "baza", baza::SqlMode::Lenient,
                                               baza::ConnectionSettings::fromEnvironment());
    } catch (...) {
        return fail(err, runFailed, std::current_exception());
    }
    try {
        connection->connect();
    } catch (...) {
        return fail(err, runNoServer, std::current_exception());
    }
    ConsoleView view(out);
    try {
        Loader(*connection, data, view).load();
    } catch (...) {
        out << view.lines << std::flush;
        return fail(err, runFailed, std::current_exception());
    }
    out << view.lines << std::flush;
    return runLoaded;
}

} // namespace tariffload
