// The upgrade window: a message, a progress bar that counts the statements of
// the upgrade as they run, and the continue button that, after the checks,
// puts the staged main program file in place, runs the upgrade and closes the
// window when it is done.
#pragma once

#include "program_files.h"
#include "upgrade_connections.h"
#include "upgrade_steps.h"

#include <QWidget>

#include <memory>
#include <string>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace dbupgrade {

// Object name `Form1`; its controls carry their component names as object names.
class UpgradeWindow : public QWidget, private SequenceObserver {
    Q_OBJECT
  public:
    // Builds the controls, then connects MyConnection1 to `baza`; a failure
    // leaves as baza::DbError and no window is shown.
    explicit UpgradeWindow(ProgramFiles files = ProgramFiles::standard(),
                           QWidget* parent = nullptr);
    ~UpgradeWindow() override;

    // The program's exit code once the window has closed: 0 when the upgrade
    // and its stamp went through (or nothing was to do), or when the operator
    // left before the continue button, which changed nothing; 1 when the
    // operator left a failed or refused one.
    int exitCode() const { return phase_ == Phase::Finished || phase_ == Phase::Waiting ? 0 : 1; }
    // The same in words, for the run's log.
    std::string outcome() const;

    // The continue button `LMDSpeedButton1`: the checks, the staged main
    // program file put in place, the upgrade, then the window closes. When the
    // checks refuse, or the file cannot be replaced, the window says why and
    // waits again.
    void onContinueClicked();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // Waiting: not started, nothing changed. Refused: the checks before the
    // upgrade, or the main program file's replacement, stopped it; nothing
    // was changed.
    enum class Phase { Waiting, Running, Finished, Failed, Refused };

    void upgrade();
    void showStarted(bool started);
    // pb1: empty until the checks have passed, then the statements of the run.
    void resetProgress();
    void statementStarting(const std::string& database, int position,
                           std::string_view component) override;
    void statementEnded(const std::string& database, int position, std::string_view component,
                        double seconds, unsigned long long rows, int counted) override;
    void stepEnded(const std::string& database, int position, std::string_view component,
                   double seconds, int ran) override;
    bool mayClose() const;

    ProgramFiles files_;
    std::unique_ptr<UpgradeConnections> connections_;
    Phase phase_ = Phase::Waiting;

    QFrame* topPanel_;            // LMDSimplePanel1
    QLabel* message_;             // Label2
    QProgressBar* progressBar_;   // pb1
    QLabel* releaseLabel_;        // Label1, hidden
    QFrame* bottomPanel_;         // LMDSimplePanel2
    QPushButton* continueButton_; // LMDSpeedButton1
};

} // namespace dbupgrade
