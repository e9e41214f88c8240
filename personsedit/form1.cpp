/*
 * Builds the window at fixed pixel positions and joins the list of persons, the model over it and
 * the controls that show the model. The first activation of the window opens the list through
 * FormActivate(); while the list is not open the fields are read-only. The buttons call the list
 * directly, and the fields and the grid follow through the model's signals. Key presses in the six
 * fields pass through eventFilter(), which turns Enter into a step to the next field and at the
 * end to the save button.
 */
#include "form1.h"

#include "db_edit.h"
#include "persons_grid.h"
#include "persons_model.h"

#include <error_report.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace personsedit {

namespace {

// A size in pixels, not points, keeps the text in proportion to the fixed pixel geometry of the
// controls.
QFont tahoma(int pixels) {
    QFont font("Tahoma");
    font.setPixelSize(pixels);
    return font;
}

} // namespace

// The model is built on a reference to the list, so list_ must be initialized first. The order of
// the declarations in form1.h decides this, not the order written here.
TForm1::TForm1(baza::ConnectionSettings settings, QWidget* parent)
    : QWidget(parent), list_(std::make_unique<PersonsList>(std::move(settings))),
      model_(std::make_unique<PersonsModel>(*list_)) {
    setObjectName("Form1");
    setWindowTitle(QString::fromUtf8("ЛИЦА"));
    // 920 x 323 outside, under the usual Windows frame.
    resize(904, 285);
    QFont font("MS Sans Serif");
    font.setPixelSize(11);
    setFont(font);
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);
    buildControls();
    // move() places a window by its outer frame, hence 920 x 323 and not the inner 904 x 285. On
    // an available area of 1920 x 1080 starting at 0, 0 the corner comes to 500, 378.
    if (QScreen* screen = QApplication::primaryScreen()) {
        QRect frame(QPoint(), QSize(920, 323));
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

// Members are destroyed before the base class, so QWidget would delete the children only after
// model_ and list_ were gone, while the fields and the grid still hold references to the model.
TForm1::~TForm1() {
    // The controls go before the model and the list they show.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void TForm1::buildControls() {
    const QColor navy(0, 0, 128);
    // The reference to the member pointer lets the loop below fill Label1 to Label6 through the
    // table.
    struct LabelPlace {
        QLabel*& label;
        const char* name;
        const char* caption;
        int left, top;
    };
    const LabelPlace labels[] = {
        {Label1, "Label1", "име", 56, 64},      {Label2, "Label2", "презиме", 32, 96},
        {Label3, "Label3", "ЕМБГ", 47, 128},    {Label4, "Label4", "корисник", 28, 160},
        {Label5, "Label5", "лозинка", 34, 192}, {Label6, "Label6", "статус", 43, 224},
    };
    for (const LabelPlace& place : labels) {
        place.label = new QLabel(QString::fromUtf8(place.caption), this);
        place.label->setObjectName(place.name);
        place.label->setFont(tahoma(13));
        QPalette p = place.label->palette();
        p.setColor(QPalette::WindowText, navy);
        place.label->setPalette(p);
        // No layout manages the labels, so each takes its size from its caption. This has to
        // follow setFont(), which changes the measure.
        place.label->adjustSize();
        place.label->move(place.left, place.top);
    }

    DbEdit** edits[] = {&DBEdit1, &DBEdit2, &DBEdit3, &DBEdit4, &DBEdit5, &DBEdit6};
    for (int i = 0; i < 6; ++i) {
        // The index is both the column of the model and the place in the window: for i = 2 the
        // field is DBEdit3, bound to column 2, with its top at 56 + 64 = 120.
        auto* edit = new DbEdit(*model_, i, this);
        edit->setObjectName(QString("DBEdit%1").arg(i + 1));
        edit->setGeometry(96, 56 + 32 * i, 121, 22);
        edit->setFrame(false);
        edit->setFont(tahoma(13));
        QPalette p = edit->palette();
        p.setColor(QPalette::Text, navy);
        edit->setPalette(p);
        edit->installEventFilter(this);
        *edits[i] = edit;
    }
    DBEdit5->setEchoMode(QLineEdit::Password);

    auto button = [&](const char* name, const char* caption, QRect geometry) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(name);
        b->setGeometry(geometry);
        b->setFont(tahoma(12));
        // Enter on a focused button does not press it.
        b->setAutoDefault(false);
        b->setDefault(false);
        return b;
    };
    Button1 = button("Button1", "запиши", QRect(144, 248, 75, 25));
    BitBtn1 = button("BitBtn1", "нов корисник", QRect(16, 16, 97, 25));
    BitBtn2 = button("BitBtn2", "бриши", QRect(128, 16, 91, 25));
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm1::BitBtn2Click);

    SMDBGrid1 = new PersonsGrid(*model_, this);
    SMDBGrid1->setObjectName("SMDBGrid1");
    SMDBGrid1->setGeometry(232, 8, 660, 265);
    SMDBGrid1->setFont(tahoma(13));
    SMDBGrid1->horizontalHeader()->setFont(tahoma(13));

    // Tab order 0 to 9.
    QWidget* order[] = {DBEdit1, DBEdit2, DBEdit3,   DBEdit4, DBEdit5,
                        DBEdit6, Button1, SMDBGrid1, BitBtn1, BitBtn2};
    // Ten controls make nine pairs; the bound i + 1 keeps the last step from reading past the
    // array.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
}

bool TForm1::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // The flag is set before the call, so an activation that arrives while FormActivate() still
    // runs does not start it a second time.
    if (event->type() == QEvent::WindowActivate && !activated_) {
        activated_ = true;
        FormActivate();
    }
    return handled;
}

// Sees the keys of the fields before they do, because buildControls() installed the window as
// their event filter.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == DBEdit1)
            DBEdit1KeyDown(key);
        else if (watched == DBEdit2)
            DBEdit2KeyDown(key);
        else if (watched == DBEdit3)
            DBEdit3KeyDown(key);
        else if (watched == DBEdit4)
            DBEdit4KeyDown(key);
        else if (watched == DBEdit5)
            DBEdit5KeyDown(key);
        else if (watched == DBEdit6)
            DBEdit6KeyDown(key);
    }
    // The key is not consumed.
    return QWidget::eventFilter(watched, event);
}

void TForm1::FormActivate() {
    DBEdit1->setFocus();
    baza::runHandler([&] { list_->openAndStartNew(); });
}

void TForm1::Button1Click() {
    baza::runHandler([&] { list_->save(); });
}

// The focus moves after newPerson() has returned; an exception from it leaves the focus where it
// was.
void TForm1::BitBtn1Click() {
    baza::runHandler([&] {
        list_->newPerson();
        DBEdit1->setFocus();
    });
}

void TForm1::BitBtn2Click() {
    baza::runHandler([&] { list_->deleteCurrent(); });
}

// Moving the focus also runs DbEdit::focusOutEvent() of the field being left, which takes its
// typed text into the record.
void TForm1::enterMovesTo(QKeyEvent* key, QWidget* next) {
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        next->setFocus();
}

void TForm1::DBEdit1KeyDown(QKeyEvent* key) {
    enterMovesTo(key, DBEdit2);
}
void TForm1::DBEdit2KeyDown(QKeyEvent* key) {
    enterMovesTo(key, DBEdit3);
}
void TForm1::DBEdit3KeyDown(QKeyEvent* key) {
    enterMovesTo(key, DBEdit4);
}
void TForm1::DBEdit4KeyDown(QKeyEvent* key) {
    enterMovesTo(key, DBEdit5);
}
void TForm1::DBEdit5KeyDown(QKeyEvent* key) {
    enterMovesTo(key, DBEdit6);
}
void TForm1::DBEdit6KeyDown(QKeyEvent* key) {
    enterMovesTo(key, Button1);
}

} // namespace personsedit
