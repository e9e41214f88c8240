// The upgrade window: a message, a progress bar that never moves and the
// continue button that runs the upgrade and closes the window when it is done.
#pragma once

#include "components.h"
#include "program_files.h"
#include "upgrade_sequence.h"

#include <connection.h>

#include <QWidget>

#include <memory>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace dbupgrade {

class TForm1 : public QWidget {
    Q_OBJECT
  public:
    enum class Phase { Waiting, Running, Finished, Failed };

    // Connects MyConnection1 to `baza`; a failure leaves as baza::DbError.
    explicit TForm1(ProgramFiles files = ProgramFiles::standard(), QWidget* parent = nullptr);
    ~TForm1() override;

    Phase phase() const { return phase_; }
    // The program's exit code once the window has closed: 0 only when the
    // upgrade and its stamp went through, 1 when the operator left a failed one.
    int exitCode() const { return phase_ == Phase::Finished ? 0 : 1; }
    Components& components() { return *components_; }

    void FormShow();
    void LMDSpeedButton1Click();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    ProgramFiles files_;
    std::unique_ptr<baza::Connection> MyConnection1;
    std::unique_ptr<baza::Connection> MyConnection2;
    std::unique_ptr<Components> components_;
    Phase phase_ = Phase::Waiting;

    QFrame* LMDSimplePanel1;
    QLabel* Label2;
    QProgressBar* pb1;
    QLabel* Label1;
    QFrame* LMDSimplePanel2;
    QPushButton* LMDSpeedButton1;
};

} // namespace dbupgrade
