#include "upgrade_window.h"

#include "connection_advice.h"
#include "information_box.h"
#include "release.h"
#include "upgrade_preconditions.h"
#include "upgrade_progress.h"

#include <baza_data/run_log.h>
#include <baza_ui/error_report.h>
#include <baza_ui/window_waiter.h>

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace dbupgrade {

namespace {

QFrame* panel(QWidget* parent, const char* name, int top, int height) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Raised);
    frame->setLineWidth(1);
    frame->setGeometry(0, top, parent->width(), height);
    return frame;
}

} // namespace

UpgradeWindow::UpgradeWindow(ProgramFiles files, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint), files_(std::move(files)) {
    baza::WindowWaiter::install();
    useConnectionAdvice();
    setObjectName("Form1");
    setWindowTitle("-");
    setFixedSize(796, 499);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    QFont font("MS Sans Serif");
    font.setPixelSize(11);
    setFont(font);

    topPanel_ = panel(this, "LMDSimplePanel1", 0, 57);
    message_ = new QLabel("Ќе се инсталира надградбата 19.11.04... кликни на продолжи", topPanel_);
    message_->setObjectName("Label2");
    QFont tahoma("Tahoma");
    tahoma.setPixelSize(15);
    message_->setFont(tahoma);
    // Teal while waiting, greyed once the upgrade has started.
    message_->setStyleSheet("QLabel { color: #008080; } QLabel:disabled { color: #808080; }");
    message_->move(176, 16);
    message_->adjustSize();

    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName("pb1");
    progressBar_->setGeometry(16, 80, 777, 25);
    // Empty on purpose until the checks before the upgrade have passed: the
    // form's placeholder caption is never shown, and the bar then counts the
    // statements of the run.
    progressBar_->setTextVisible(true);
    resetProgress();
    progressBar_->setAlignment(Qt::AlignCenter);
    // A lowered bevel: the shadow (money green) along the top and left edges,
    // the light along the bottom and right.
    progressBar_->setStyleSheet("QProgressBar { background: white; text-align: center;"
                                " border-top: 1px solid #C0DCC0; border-left: 1px solid #C0DCC0;"
                                " border-bottom: 1px solid white; border-right: 1px solid white; }"
                                " QProgressBar::chunk { background: #3C9A3C; }");

    releaseLabel_ = new QLabel(QString::fromUtf8(kRelease.data(), kRelease.size()), this);
    releaseLabel_->setObjectName("Label1");
    releaseLabel_->move(640, 64);
    releaseLabel_->adjustSize();
    releaseLabel_->hide();

    bottomPanel_ = panel(this, "LMDSimplePanel2", 499 - 47, 47);
    continueButton_ = new QPushButton("продолжи", bottomPanel_);
    continueButton_->setObjectName("LMDSpeedButton1");
    continueButton_->setFlat(true);
    continueButton_->setGeometry(328, 8, 121, 25);
    connect(continueButton_, &QPushButton::clicked, this, &UpgradeWindow::onContinueClicked);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    connections_ = std::make_unique<UpgradeConnections>();
}

UpgradeWindow::~UpgradeWindow() = default;

void UpgradeWindow::onContinueClicked() {
    if ((phase_ != Phase::Waiting && phase_ != Phase::Refused) || baza::LongWork::running())
        return;
    phase_ = Phase::Running;
    showStarted(true);
    // An error is recorded in the run's log, by its type, then shown in its box.
    baza::runHandler([&] {
        const baza::LongWork work;
        try {
            upgrade();
        } catch (...) {
            recordEnd(std::current_exception());
            throw;
        }
    });
    if (phase_ == Phase::Running)
        phase_ = Phase::Failed;
    if (phase_ == Phase::Refused) {
        showStarted(false);
        resetProgress();
    }
}

// Nothing changes before the checks have passed: a refusal, an error while
// reading, or a main program file that could not be replaced leaves the window
// waiting for the operator to try again (or leave).
void UpgradeWindow::upgrade() {
    UpgradePreconditions run(*connections_, files_, [](const std::string& notice) {
        baza::run_log::write("notice: " + notice);
        showInformation(notice);
    });
    UpgradePreconditions::Prepared prepared;
    try {
        prepared = run.prepare();
        run.replaceMainProgram();
    } catch (...) {
        phase_ = Phase::Refused;
        throw;
    }
    if (prepared == UpgradePreconditions::Prepared::UpToDate) {
        showInformation(alreadyAtText(run.databases()).shown());
    } else {
        progressBar_->setRange(0, std::max(1, run.plannedStatements()));
        progressBar_->setValue(0);
        run.upgrade(this);
    }
    phase_ = Phase::Finished;
    close();
}

// The continue button and the message, greyed while the upgrade runs and
// after it failed.
void UpgradeWindow::showStarted(bool started) {
    continueButton_->setEnabled(!started);
    message_->setEnabled(!started);
}

void UpgradeWindow::resetProgress() {
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    progressBar_->setFormat(QString());
}

void UpgradeWindow::statementStarting(const std::string& database, int position,
                                      std::string_view component) {
    progressBar_->setFormat(QString::fromStdString(progressText(database, position, component)));
}

void UpgradeWindow::statementEnded(const std::string&, int, std::string_view, double,
                                   unsigned long long, int counted) {
    progressBar_->setValue(std::min(progressBar_->maximum(), progressBar_->value() + counted));
}

void UpgradeWindow::stepEnded(const std::string& database, int position, std::string_view component,
                              double seconds, int ran) {
    baza::run_log::write(stepLine(database, position, component, seconds, ran).english());
}

std::string UpgradeWindow::outcome() const {
    switch (phase_) {
    case Phase::Waiting:
        return "closed before the upgrade";
    case Phase::Finished:
        return "succeeded";
    case Phase::Refused:
        return "refused";
    case Phase::Running:
    case Phase::Failed:
        break;
    }
    return "failed";
}

// The window closes by itself after the upgrade; before it starts and after a
// failed or refused one the operator may close it (Esc or the window
// manager), never while it runs.
bool UpgradeWindow::mayClose() const {
    return phase_ != Phase::Running;
}

void UpgradeWindow::closeEvent(QCloseEvent* event) {
    if (mayClose())
        event->accept();
    else
        event->ignore();
}

void UpgradeWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && mayClose() && phase_ != Phase::Finished) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace dbupgrade
