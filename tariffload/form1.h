// The loader's window: frameless, a marker label and a progress bar; its
// first activation runs the driver, which closes the window when done.
#pragma once

#include "loader.h"
#include "tariff_data.h"

#include <connection.h>

#include <QWidget>

#include <memory>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tariffload {

class TForm1 : public QWidget, private LoaderView {
    Q_OBJECT
  public:
    // Connects MyConnection1 for loading `data`; a failure raises
    // baza::DbError and no window is built.
    TForm1(baza::ConnectionSettings settings, TariffData data);
    ~TForm1() override;

    baza::Connection& MyConnection1() { return *MyConnection1_; }
    Loader& loader() { return *loader_; }
    // How many times the driver was started (once per program start).
    int driverRuns() const { return driverRuns_; }
    // The program's exit code: 1 once a run has stopped on an error.
    int exitCode() const { return exitCode_; }

    void FormActivate();
    void Button2Click();
    void Button1Click();

  protected:
    bool event(QEvent* event) override;

  private:
    // Runs a handler; an error is shown, also written to standard error, and
    // ends the program with exit code 1 once the box is dismissed: nobody
    // attends the window, and what the run left is taken up by the next start.
    template <class Handler> void runOrEnd(Handler&& handler);

    void setMarker(const std::string& text) override;
    std::string marker() const override;
    void setBar(int position) override;
    void stepBar() override;
    void disableDriver() override;
    void startBaza1Run() override;
    void closeWindow() override;

    std::unique_ptr<baza::Connection> MyConnection1_;
    TariffData data_;
    std::unique_ptr<Loader> loader_;
    QLabel* Label1 = nullptr;
    QProgressBar* bar = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    bool activated_ = false;
    int driverRuns_ = 0;
    int exitCode_ = 0;
};

} // namespace tariffload
