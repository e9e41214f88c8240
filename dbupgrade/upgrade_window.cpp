#include "upgrade_window.h"

#include <error_report.h>

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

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

TForm1::TForm1(ProgramFiles files, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint), files_(std::move(files)) {
    setObjectName("Form1");
    setWindowTitle("-");
    setFixedSize(796, 499);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    QFont font("MS Sans Serif");
    font.setPixelSize(11);
    setFont(font);

    LMDSimplePanel1 = panel(this, "LMDSimplePanel1", 0, 57);
    Label2 =
        new QLabel("Ќе се инсталира надградбата 19.11.04... кликни на продолжи", LMDSimplePanel1);
    Label2->setObjectName("Label2");
    QFont tahoma("Tahoma");
    tahoma.setPixelSize(15);
    Label2->setFont(tahoma);
    // Teal while waiting, greyed once the upgrade has started.
    Label2->setStyleSheet("QLabel { color: #008080; } QLabel:disabled { color: #808080; }");
    Label2->move(176, 16);
    Label2->adjustSize();

    pb1 = new QProgressBar(this);
    pb1->setObjectName("pb1");
    pb1->setGeometry(16, 80, 777, 25);
    pb1->setRange(0, 100);
    pb1->setValue(0);
    pb1->setFormat("dfhsdfhsh");
    pb1->setTextVisible(true);
    pb1->setAlignment(Qt::AlignCenter);
    // A lowered bevel: the shadow (money green) along the top and left edges,
    // the light along the bottom and right.
    pb1->setStyleSheet("QProgressBar { background: white; text-align: center;"
                       " border-top: 1px solid #C0DCC0; border-left: 1px solid #C0DCC0;"
                       " border-bottom: 1px solid white; border-right: 1px solid white; }"
                       " QProgressBar::chunk { background: #3C9A3C; }");

    Label1 = new QLabel("19.11.04", this);
    Label1->setObjectName("Label1");
    Label1->move(640, 64);
    Label1->adjustSize();
    Label1->hide();

    LMDSimplePanel2 = panel(this, "LMDSimplePanel2", 499 - 47, 47);
    LMDSpeedButton1 = new QPushButton("продолжи", LMDSimplePanel2);
    LMDSpeedButton1->setObjectName("LMDSpeedButton1");
    LMDSpeedButton1->setFlat(true);
    LMDSpeedButton1->setGeometry(328, 8, 121, 25);
    connect(LMDSpeedButton1, &QPushButton::clicked, this, &TForm1::LMDSpeedButton1Click);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    MyConnection1 =
        std::make_unique<baza::Connection>("MyConnection1", "baza", baza::SqlMode::Lenient);
    MyConnection2 =
        std::make_unique<baza::Connection>("MyConnection2", "test", baza::SqlMode::Lenient);
    components_ = std::make_unique<Components>(*MyConnection1, *MyConnection2);
    MyConnection1->connect();
}

TForm1::~TForm1() = default;

void TForm1::FormShow() {
    baza::runHandler([&] { activateStagedProgram(files_); });
}

void TForm1::LMDSpeedButton1Click() {
    if (phase_ != Phase::Waiting)
        return;
    phase_ = Phase::Running;
    LMDSpeedButton1->setEnabled(false);
    Label2->setEnabled(false);
    baza::runHandler([&] {
        UpgradeSequence(*components_, Label1->text().toStdString()).run();
        phase_ = Phase::Finished;
        close();
    });
    if (phase_ == Phase::Running)
        phase_ = Phase::Failed;
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

// The window closes by itself after the upgrade; after a failed upgrade the
// operator may close it (Esc or the window manager), never before or during.
void TForm1::closeEvent(QCloseEvent* event) {
    if (phase_ == Phase::Finished || phase_ == Phase::Failed)
        event->accept();
    else
        event->ignore();
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && phase_ == Phase::Failed) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace dbupgrade
