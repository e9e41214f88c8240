#include <baza_ui/window_waiter.h>

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <thread>

namespace baza {

namespace {

WindowWaiter* current = nullptr;
int worksRunning = 0;

// Input that could act on a window: keys, buttons, wheel, touch, menus.
bool isInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// How often a wait looks at the socket itself besides the notifier, in case
// the window system's socket messages miss a change.
constexpr int kSocketCheckMs = 50;
// How often the windows' events are handled during statements that each
// answer at once.
constexpr int kEventsEveryMs = 50;
// How long the refusal stays in the window.
constexpr int kNoticeMs = 5000;

QWidget* widgetOf(QObject* watched) {
    if (auto* widget = qobject_cast<QWidget*>(watched))
        return widget->isWindow() ? widget : nullptr;
    if (auto* window = qobject_cast<QWindow*>(watched))
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->windowHandle() == window)
                return widget;
    return nullptr;
}

} // namespace

QString closeRefusedText() {
    return QCoreApplication::translate("baza::WindowWaiter",
                                       "The work is still running; the window cannot be closed "
                                       "until it has finished.");
}

WindowWaiter::WindowWaiter(QObject* parent) : QObject(parent) {
    QCoreApplication::instance()->installEventFilter(this);
    setIoWaiter(this);
}

WindowWaiter::~WindowWaiter() {
    if (current == this) {
        setIoWaiter(nullptr);
        current = nullptr;
    }
}

WindowWaiter& WindowWaiter::install() {
    if (!current)
        current = new WindowWaiter(QCoreApplication::instance());
    return *current;
}

int WindowWaiter::wait(std::intptr_t socket, int events, unsigned timeoutMs) {
    const int socketEvents = events & (Read | Write | Except);
    // Most replies of a quick statement are there before a loop would start.
    // A run of such statements still lets the windows answer now and then.
    if (const int ready = pollWait(socket, socketEvents | Timeout, 0); ready != Timeout) {
        if (!sinceEvents_.isValid() || sinceEvents_.elapsed() >= kEventsEveryMs) {
            ++waiting_;
            QCoreApplication::processEvents();
            --waiting_;
            sinceEvents_.start();
        }
        return ready;
    }

    QEventLoop loop;
    int happened = 0;
    auto notifier = [&](QSocketNotifier::Type type, int bit) {
        std::unique_ptr<QSocketNotifier> n;
        if (events & bit) {
            n = std::make_unique<QSocketNotifier>(socket, type);
            connect(n.get(), &QSocketNotifier::activated, &loop, [&, bit] {
                happened |= bit;
                loop.quit();
            });
        }
        return n;
    };
    const auto reading = notifier(QSocketNotifier::Read, Read);
    const auto writing = notifier(QSocketNotifier::Write, Write);
    const auto exception = notifier(QSocketNotifier::Exception, Except);

    QTimer timeout;
    timeout.setSingleShot(true);
    timeout.setTimerType(Qt::PreciseTimer);
    if (events & Timeout) {
        connect(&timeout, &QTimer::timeout, &loop, [&] {
            happened |= Timeout;
            loop.quit();
        });
        timeout.start(static_cast<int>(timeoutMs));
    }
    QTimer check;
    connect(&check, &QTimer::timeout, &loop, [&] {
        if (const int ready = pollWait(socket, socketEvents | Timeout, 0); ready != Timeout) {
            happened |= ready;
            loop.quit();
        }
    });
    check.start(kSocketCheckMs);

    ++waiting_;
    ++loopsRun_;
    loop.exec();
    --waiting_;
    sinceEvents_.start();
    return happened;
}

void WindowWaiter::runAside(const std::function<void()>& call) {
    QEventLoop loop;
    // The loop quits on the event the call's thread posts when it is done;
    // one posted before the loop runs waits in the queue for it.
    std::thread worker([&] {
        call();
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    ++waiting_;
    ++loopsRun_;
    loop.exec();
    --waiting_;
    worker.join();
    sinceEvents_.start();
}

void WindowWaiter::discardQueuedInput() {
    ++waiting_;
    QCoreApplication::processEvents();
    --waiting_;
}

bool WindowWaiter::eventFilter(QObject* watched, QEvent* event) {
    if (waiting_ == 0)
        return false;
    if (isInput(event->type()))
        return true;
    // The program's own close() at the end of its work is not refused; a
    // request from the window system or the operator is.
    if (event->type() == QEvent::Close && event->spontaneous()) {
        event->ignore();
        if (QWidget* window = widgetOf(watched))
            refuseClose(window);
        return true;
    }
    return false;
}

void WindowWaiter::refuseClose(QWidget* window) {
    auto* notice = window->findChild<QLabel*>("closeRefused", Qt::FindDirectChildrenOnly);
    QTimer* hide = nullptr;
    if (!notice) {
        notice = new QLabel(window);
        hide = new QTimer(notice);
        hide->setObjectName("hide");
        hide->setSingleShot(true);
        connect(hide, &QTimer::timeout, notice, &QLabel::hide);
        notice->setObjectName("closeRefused");
        notice->setAlignment(Qt::AlignCenter);
        notice->setWordWrap(true);
        notice->setFrameShape(QFrame::Box);
        notice->setAutoFillBackground(true);
        notice->setStyleSheet("QLabel { background: #FFFFE1; color: black; padding: 4px; }");
    }
    notice->setText(closeRefusedText());
    const int width = qMin(window->width() - 16, 460);
    notice->setFixedWidth(width);
    notice->adjustSize();
    notice->move((window->width() - width) / 2, window->height() - notice->height() - 60);
    notice->raise();
    notice->show();
    if (!hide)
        hide = notice->findChild<QTimer*>("hide");
    hide->start(kNoticeMs);
}

LongWork::LongWork() {
    ++worksRunning;
}

LongWork::~LongWork() {
    if (current)
        current->discardQueuedInput();
    --worksRunning;
}

bool LongWork::running() {
    return worksRunning > 0;
}

} // namespace baza
