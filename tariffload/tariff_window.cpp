#include "tariff_window.h"

#include "connection_advice.h"

#include "step_line.h"

#include <baza_data/run_log.h>
#include <baza_ui/console.h>
#include <baza_ui/error_report.h>
#include <baza_ui/window_waiter.h>

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace tariffload {
namespace {

// The activation's click from code: it runs the button's click handler whether
// the button is hidden or disabled. QAbstractButton::click() ignores a disabled
// button, so the signal is raised directly.
void clickFromCode(QPushButton* button) {
    Q_EMIT button->clicked(false);
}

} // namespace

TariffWindow::TariffWindow(baza::ConnectionSettings settings, TariffData data)
    : connection_(std::make_unique<baza::Connection>("MyConnection1", "baza",
                                                     baza::SqlMode::Lenient, std::move(settings))),
      data_(std::move(data)) {
    baza::WindowWaiter::install();
    useConnectionAdvice();
    connection_->connect();
    LoaderView& view = *this;
    loader_ = std::make_unique<Loader>(*connection_, data_, view);

    setObjectName("Form1");
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowOpacity(1.0);
    setWindowTitle(QString::fromUtf8("ЦАРИНСКА ТАРИФА 2019"));
    setFixedSize(563, 375);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    QFont font("MS Sans Serif");
    font.setPointSize(8);
    setFont(font);

    marker_ = new QLabel("Label1", this);
    marker_->setObjectName("Label1");
    marker_->move(456, 8);
    marker_->adjustSize();

    progress_ = new QProgressBar(this);
    progress_->setObjectName("bar");
    progress_->setGeometry(24, 48, 513, 17);
    progress_->setRange(0, 6979);
    progress_->setValue(0);
    progress_->setTextVisible(false);

    hiddenLoadButton_ = new QPushButton("Button1", this);
    hiddenLoadButton_->setObjectName("Button1");
    hiddenLoadButton_->setGeometry(432, 288, 75, 25);
    hiddenLoadButton_->hide();

    driverButton_ = new QPushButton(QString::fromUtf8("ТАРИФА 2019"), this);
    driverButton_->setObjectName("Button2");
    driverButton_->setGeometry(224, 8, 97, 25);
    QFont tahoma("Tahoma");
    tahoma.setBold(true);
    tahoma.setPointSize(8);
    driverButton_->setFont(tahoma);
    QPalette navy = driverButton_->palette();
    navy.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    driverButton_->setPalette(navy);
    driverButton_->hide();

    connect(hiddenLoadButton_, &QPushButton::clicked, this, &TariffWindow::load);
    connect(driverButton_, &QPushButton::clicked, this, &TariffWindow::load);

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

TariffWindow::~TariffWindow() = default;

bool TariffWindow::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (firstActivation_.isFirst(event))
        onActivated();
    if (event->type() == QEvent::Paint && startWhenDrawn_) {
        startWhenDrawn_ = false;
        QTimer::singleShot(0, this, &TariffWindow::startDriver);
    }
    return handled;
}

void TariffWindow::end(const std::exception& error) noexcept {
    try {
        baza::run_log::error(baza::withClosingDot(baza::operatorMessage(error).english()));
        baza::writeText(stderr, baza::moduleFileName() + ": " + baza::shownError(error) + "\n");
        baza::reportError(error);
    } catch (...) {
        // Showing it needs memory or a window that may be gone; the exit code
        // still tells.
        std::fputs("tariffload: the load stopped on an error that could not be shown\n", stderr);
    }
    exitCode_ = 1;
    close();
}

// The window is drawn before the load sends its first statement. An
// activation that comes while the window is being shown (the window system
// activates it before its first paint) starts the driver right after that
// paint instead.
void TariffWindow::onActivated() {
    if (testAttribute(Qt::WA_Mapped) && windowHandle() && windowHandle()->isExposed()) {
        startDriver();
        return;
    }
    startWhenDrawn_ = true;
    // A window the window system never draws (covered whole from the start)
    // is not left waiting.
    QTimer::singleShot(1000, this, [this] {
        if (startWhenDrawn_) {
            startWhenDrawn_ = false;
            startDriver();
        }
    });
}

void TariffWindow::startDriver() {
    repaint();
    baza::runHandler([&] { clickFromCode(driverButton_); }, endOnError());
}

// A load already running (its waits let the activation through) is not
// started a second time.
void TariffWindow::load() {
    if (baza::LongWork::running())
        return;
    baza::runHandler(
        [&] {
            const baza::LongWork work;
            loader_->load();
        },
        endOnError());
}

void TariffWindow::setMarker(const std::string& text) {
    marker_->setText(QString::fromStdString(text));
    marker_->adjustSize();
}

// Drawn when the load next waits for the server, which lets the window paint:
// a repaint at every one of thousands of steps would itself keep the window
// from answering.
void TariffWindow::setBar(int position) {
    if (progress_->value() != position)
        progress_->setValue(position);
}

void TariffWindow::stepBar() {
    // Positions beyond the range show as a full bar.
    if (progress_->value() < progress_->maximum())
        progress_->setValue(progress_->value() + 1);
}

void TariffWindow::disableDriver() {
    driverButton_->setEnabled(false);
}

void TariffWindow::stepDone(const std::string& database, const baza::OwnText& step,
                            const std::string& components, double seconds) {
    baza::run_log::write(stepLine(database, step, components, seconds).english());
}

void TariffWindow::closeWindow() {
    close();
}

} // namespace tariffload
