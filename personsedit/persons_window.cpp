/*
 * Builds the main window at fixed positions and connects its controls to one list through one
 * model. The list is opened on the first activation, not in the constructor, and a new record is
 * started at once. Button clicks call the list inside baza::runHandler(), and the list's notices
 * then bring the fields and the grid up to date through the model. Closing first asks the list for
 * unsaved changes. The model refers to the list and the controls to the model, which fixes the
 * order of building and of destruction.
 */
#include "persons_window.h"

#include "connection_advice.h"

#include "db_edit.h"
#include "discard_question.h"
#include "persons_grid.h"
#include "persons_model.h"

#include <baza_ui/error_report.h>
#include <baza_ui/window_waiter.h>

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace personsedit {

namespace {

// Sized in pixels, not points, so that the text keeps its proportion to the fixed pixel geometry
// of the controls.
QFont tahoma(int pixels) {
    QFont font("Tahoma");
    font.setPixelSize(pixels);
    return font;
}

// The window whose list the advice on client errors looks at.
const PersonsWindow* adviceWindow = nullptr;

} // namespace

PersonsWindow::PersonsWindow(baza::ConnectionSettings settings, QWidget* parent)
    : QWidget(parent), list_(std::make_unique<PersonsList>(std::move(settings))),
      model_(std::make_unique<PersonsModel>(*list_)) {
    // The window keeps answering while the server works, and takes no input
    // meanwhile.
    baza::WindowWaiter::install();
    // The advice follows the newest window; one closed later leaves it alone.
    adviceWindow = this;
    // The callback holds this window's pointer, so the destructor must remove it while this window
    // is still the registered one.
    baza::setClientErrorAdvice(
        [this](baza::ClientTrouble trouble) { return connectionAdvice(trouble, list_->isOpen()); });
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
    // Centres the outer frame, because move() places a window by its frame. On a free area of 1920
    // x 1040 at the origin the corner lands at 500, 358. Without a screen the position is left to
    // the system.
    if (QScreen* screen = QApplication::primaryScreen()) {
        QRect frame(QPoint(), QSize(920, 323));
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

// Members are destroyed before the QWidget base deletes its children, so without the explicit
// delete the controls would outlive the model they refer to. Only direct children are collected:
// deeper widgets go with their parents, and listing them too would delete them twice.
PersonsWindow::~PersonsWindow() {
    if (adviceWindow == this) {
        adviceWindow = nullptr;
        baza::setClientErrorAdvice({});
    }
    // The controls go before the model and the list they show.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void PersonsWindow::buildControls() {
    const QColor navy(0, 0, 128);
    struct LabelPlace {
        const char* name;
        const char* caption;
        int left, top;
    };
    const LabelPlace labels[] = {
        {"Label1", "име", 56, 64},      {"Label2", "презиме", 32, 96},
        {"Label3", "ЕМБГ", 47, 128},    {"Label4", "корисник", 28, 160},
        {"Label5", "лозинка", 34, 192}, {"Label6", "статус", 43, 224},
    };
    for (const LabelPlace& place : labels) {
        auto* label = new QLabel(QString::fromUtf8(place.caption), this);
        label->setObjectName(place.name);
        label->setFont(tahoma(13));
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, navy);
        label->setPalette(p);
        label->adjustSize();
        label->move(place.left, place.top);
    }

    // The index i is at once the model column, the place in fields_ and, plus one, the number in
    // the object name. Rows are 32 pixels apart, so field 4 has its top at 56 + 128 = 184, 8 above
    // its label at 192.
    for (int i = 0; i < static_cast<int>(fields_.size()); ++i) {
        auto* edit = new DbEdit(*model_, i, this);
        edit->setObjectName(QString("DBEdit%1").arg(i + 1));
        edit->setGeometry(96, 56 + 32 * i, 121, 22);
        edit->setFrame(false);
        edit->setFont(tahoma(13));
        QPalette p = edit->palette();
        p.setColor(QPalette::Text, navy);
        edit->setPalette(p);
        // Sends the field's key presses through eventFilter(), which is how Enter moves on to the
        // next control.
        edit->installEventFilter(this);
        fields_[i] = edit;
    }
    fields_[kPasswordColumn]->setEchoMode(QLineEdit::Password);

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
    saveButton_ = button("Button1", "запиши", QRect(144, 248, 75, 25));
    newPersonButton_ = button("BitBtn1", "нов корисник", QRect(16, 16, 97, 25));
    deleteButton_ = button("BitBtn2", "бриши", QRect(128, 16, 91, 25));
    connect(saveButton_, &QPushButton::clicked, this, &PersonsWindow::onSaveClicked);
    connect(newPersonButton_, &QPushButton::clicked, this, &PersonsWindow::onNewPersonClicked);
    connect(deleteButton_, &QPushButton::clicked, this, &PersonsWindow::onDeleteClicked);

    grid_ = new PersonsGrid(*model_, this);
    grid_->setObjectName("SMDBGrid1");
    grid_->setGeometry(232, 8, 660, 265);
    grid_->setFont(tahoma(13));
    grid_->horizontalHeader()->setFont(tahoma(13));

    // Tab order 0 to 9.
    QWidget* order[] = {fields_[0], fields_[1],  fields_[2], fields_[3],       fields_[4],
                        fields_[5], saveButton_, grid_,      newPersonButton_, deleteButton_};
    // Each call links just one pair, so the chain must be built from front to back; ten controls
    // make nine pairs.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
}

bool PersonsWindow::event(QEvent* event) {
    // The base class handles the event first, so the window has dealt with its activation before
    // the list is opened.
    const bool handled = QWidget::event(event);
    if (firstActivation_.isFirst(event))
        onFirstActivation();
    return handled;
}

void PersonsWindow::closeEvent(QCloseEvent* event) {
    size_t unsaved = 0;
    // Counting makes the controls hand in their text, so a word typed just before closing is
    // counted too.
    baza::runHandler([&] { unsaved = list_->unsavedChanges(); });
    if (unsaved > 0 && !confirmDiscard(this, DiscardingAction::Close, unsaved)) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool PersonsWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress)
        for (int i = 0; i < static_cast<int>(fields_.size()); ++i)
            if (watched == fields_[i])
                onFieldKeyPressed(i, static_cast<QKeyEvent*>(event));
    // The key is not consumed.
    return QWidget::eventFilter(watched, event);
}

void PersonsWindow::onFirstActivation() {
    fields_[0]->setFocus();
    // A named local, so that it lasts until the list has been opened at the end of the function.
    const baza::LongWork work;
    baza::runHandler([&] { list_->openAndStartNew(); });
}

void PersonsWindow::onSaveClicked() {
    // Events keep running while the server works, so a second click could arrive during a save;
    // this keeps save() from being entered again.
    if (baza::LongWork::running())
        return;
    // Keys typed while the save waits go nowhere, not into the fields that
    // the save then shows anew.
    const baza::LongWork work;
    baza::runHandler([&] { list_->save(); });
}

void PersonsWindow::onNewPersonClicked() {
    baza::runHandler([&] {
        list_->newPerson();
        // Inside the handler, so the focus moves to the first field only when the new record was
        // really started.
        fields_[0]->setFocus();
    });
}

void PersonsWindow::onDeleteClicked() {
    // Acts without a question, unlike the grid's delete command. An existing person is only
    // deleted in the cache; the table changes with the next save.
    baza::runHandler([&] { list_->deleteCurrent(); });
}

// Takes both the main Enter key and the one on the keypad. From field 2 the focus goes to field 3,
// and from the last one to the save button, which a further Enter does not press because its
// auto-default is off.
void PersonsWindow::onFieldKeyPressed(int field, QKeyEvent* key) {
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return;
    const bool last = field + 1 == static_cast<int>(fields_.size());
    QWidget* next = last ? static_cast<QWidget*>(saveButton_) : fields_[field + 1];
    next->setFocus();
}

} // namespace personsedit
