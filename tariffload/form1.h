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
    // Connects MyConnection1 and reads the tariff data file; either failure
    // raises baza::DbError and no window is built.
    explicit TForm1(baza::ConnectionSettings settings = baza::ConnectionSettings::fromEnvironment(),
                    const std::string& dataPath = tariffDataPath());
    ~TForm1() override;

    baza::Connection& MyConnection1() { return *MyConnection1_; }
    Loader& loader() { return *loader_; }
    // How many times the driver was started (once per program start).
    int driverRuns() const { return driverRuns_; }

    void FormActivate();
    void Button2Click();
    void Button1Click();

  protected:
    bool event(QEvent* event) override;

  private:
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
};

} // namespace tariffload
