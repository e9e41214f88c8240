// The loader's window: frameless, a marker label and a progress bar; its
// first activation runs the driver, which closes the window when done.
#pragma once

#include "loader.h"
#include "tariff_data.h"

#include <baza_data/connection.h>
#include <baza_data/db_error.h>
#include <baza_ui/first_activation.h>

#include <QWidget>

#include <exception>
#include <memory>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tariffload {

// The window `Form1`. Its event handlers carry the names of what they do; the
// given names of the components they answer stand beside them.
class TariffWindow : public QWidget, private LoaderView {
    Q_OBJECT
  public:
    // Connects MyConnection1 for loading `data`; a failure raises
    // baza::DbError and no window is built.
    TariffWindow(baza::ConnectionSettings settings, TariffData data);
    ~TariffWindow() override;

    // The program's exit code: 1 once a run has stopped on an error.
    int exitCode() const { return exitCode_; }

  protected:
    bool event(QEvent* event) override;

  private:
    // FormActivate: the first activation clicks Button2 from code.
    void onActivated();
    void startDriver();
    // Button2Click, and Button1Click alike: the whole load, both databases;
    // the loader goes on to baza1 by itself.
    void load();

    // What the handlers do with an error that the error net (baza::runHandler)
    // caught: it is recorded, written to standard error and shown, and ends
    // the program with exit code 1 once the box is dismissed: nobody attends
    // the window, and what the run left is taken up by the next start.
    auto endOnError() {
        return [this](const std::exception& error) { end(error); };
    }
    void end(const std::exception& error) noexcept;

    void setMarker(const std::string& text) override;
    void setBar(int position) override;
    void stepBar() override;
    void disableDriver() override;
    void closeWindow() override;
    void stepDone(const std::string& database, const baza::OwnText& step,
                  const std::string& components, double seconds) override;

    std::unique_ptr<baza::Connection> connection_; // MyConnection1
    TariffData data_;
    std::unique_ptr<Loader> loader_;
    QLabel* marker_ = nullptr;                // Label1
    QProgressBar* progress_ = nullptr;        // bar
    QPushButton* hiddenLoadButton_ = nullptr; // Button1, hidden: a click starts the load too
    QPushButton* driverButton_ = nullptr;     // Button2, hidden
    baza::FirstActivation firstActivation_;
    int exitCode_ = 0;
    bool startWhenDrawn_ = false;
};

} // namespace tariffload
