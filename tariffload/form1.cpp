/*
 * Runs the tariff load from a window that needs no operator. The first activation raises the click
 * of a hidden button, whose handler calls the loader. The loader calls back through the LoaderView
 * methods to move the bar, set the label, start the second run or close the window. Everything
 * happens synchronously inside that one activation event, so the display methods repaint by
 * themselves. Exceptions stop at runOrEnd, which reports them and sets the exit code.
 */
#include "form1.h"

#include <error_report.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <cstdio>

namespace tariffload {
namespace {

// The driver's click from code: it runs the button's click handler whether the
// button is hidden or disabled. QAbstractButton::click() ignores a disabled
// button, so the signal is raised directly.
void clickFromCode(QPushButton* button) {
    // The slots are connected directly within one thread, so the handler has finished when this
    // returns.
    Q_EMIT button->clicked(false);
}

} // namespace

// Members are destroyed in reverse order of declaration, so the loader goes before the data and
// the connection it was given.
TForm1::TForm1(baza::ConnectionSettings settings, TariffData data)
    : MyConnection1_(std::make_unique<baza::Connection>(
          "MyConnection1", "baza", baza::SqlMode::Lenient, std::move(settings))),
      data_(std::move(data)) {
    MyConnection1_->connect();
    // LoaderView is a private base: the conversion is allowed here, but would not be inside
    // std::make_unique.
    LoaderView& view = *this;
    loader_ = std::make_unique<Loader>(*MyConnection1_, data_, view);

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

    Label1 = new QLabel("Label1", this);
    Label1->setObjectName("Label1");
    Label1->move(456, 8);
    Label1->adjustSize();

    bar = new QProgressBar(this);
    bar->setObjectName("bar");
    bar->setGeometry(24, 48, 513, 17);
    bar->setRange(0, 6979);
    bar->setValue(0);
    bar->setTextVisible(false);

    Button1 = new QPushButton("Button1", this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(432, 288, 75, 25);
    Button1->hide();

    Button2 = new QPushButton(QString::fromUtf8("ТАРИФА 2019"), this);
    Button2->setObjectName("Button2");
    Button2->setGeometry(224, 8, 97, 25);
    QFont tahoma("Tahoma");
    tahoma.setBold(true);
    tahoma.setPointSize(8);
    Button2->setFont(tahoma);
    QPalette navy = Button2->palette();
    navy.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    Button2->setPalette(navy);
    Button2->hide();

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);

    // There may be no primary screen; the window then keeps its default place. On a 1920x1080
    // screen at the origin the centres are (959, 539) and (281, 187), so the window moves to (678,
    // 352).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

TForm1::~TForm1() = default;

bool TForm1::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate && !activated_) {
        // Set before the run: activation can come again while it lasts, for example when a message
        // box closes, and must not start a second one.
        activated_ = true;
        FormActivate();
    }
    return handled;
}

template <class Handler> void TForm1::runOrEnd(Handler&& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        // Written before the box is shown, so the line is out even while the box waits to be
        // dismissed.
        std::fprintf(stderr, "%s: %s\n", baza::moduleFileName().c_str(),
                     baza::withClosingDot(error.what()).c_str());
        baza::reportError(error);
        exitCode_ = 1;
        close();
    }
}

void TForm1::FormActivate() {
    runOrEnd([&] { clickFromCode(Button2); });
}

void TForm1::Button2Click() {
    // Counted before the run, so a run that fails counts too.
    ++driverRuns_;
    runOrEnd([&] { loader_->Button2Click(); });
}

void TForm1::Button1Click() {
    runOrEnd([&] { loader_->Button1Click(); });
}

void TForm1::setMarker(const std::string& text) {
    Label1->setText(QString::fromStdString(text));
    Label1->adjustSize();
    Label1->repaint();
}

std::string TForm1::marker() const {
    return Label1->text().toStdString();
}

// Repainted at once: the load runs inside one event, and the operator should
// see it move.
void TForm1::setBar(int position) {
    // An unchanged position costs no repaint.
    if (bar->value() == position)
        return;
    bar->setValue(position);
    bar->repaint();
}

void TForm1::stepBar() {
    // Positions beyond the range show as a full bar.
    if (bar->value() < bar->maximum()) {
        bar->setValue(bar->value() + 1);
        bar->repaint();
    }
}

void TForm1::disableDriver() {
    Button2->setEnabled(false);
}

// An error in this run is caught in Button1Click and does not reach the caller as an exception.
void TForm1::startBaza1Run() {
    clickFromCode(Button1);
}

void TForm1::closeWindow() {
    close();
}

} // namespace tariffload
