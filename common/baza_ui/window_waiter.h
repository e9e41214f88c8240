// Windows that keep answering while the server works. The data layer's calls
// wait through an IoWaiter (io_wait.h); the one here runs a local event loop
// until the connection's socket is ready, so that the program's windows repaint
// and their bars move during a long statement. Meanwhile no input reaches them,
// so that nothing starts a second piece of work and no key typed during the
// wait lands in a later box, and a close request is refused with a word.
#pragma once

#include <baza_data/io_wait.h>

#include <QElapsedTimer>
#include <QObject>

class QWidget;

namespace baza {

class WindowWaiter : public QObject, public IoWaiter {
    Q_OBJECT
  public:
    // The program's one waiter, made and installed on the first call (on a
    // QApplication); it goes when the application does.
    static WindowWaiter& install();
    ~WindowWaiter() override;

    int wait(std::intptr_t socket, int events, unsigned timeoutMs) override;
    // The call on a thread of its own, the windows answering meanwhile as in
    // a wait.
    void runAside(const std::function<void()>& call) override;

    // Whether a wait is running, and how many waits ran its event loop.
    bool isWaiting() const { return waiting_ > 0; }
    unsigned long long loopsRun() const { return loopsRun_; }

    // Delivers what the window system has queued, dropping input and close
    // requests as during a wait.
    void discardQueuedInput();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    explicit WindowWaiter(QObject* parent);
    void refuseClose(QWidget* window);

    int waiting_ = 0;
    unsigned long long loopsRun_ = 0;
    QElapsedTimer sinceEvents_; // since the windows' events were last handled
};

// A piece of work started from a window (an upgrade, a load, a save): input
// that arrived during it and is still queued when it ends is dropped, so that
// it does not act on what follows, such as the work's error box. Events that
// are no input (an activation, a timer) still come during the work's waits; a
// handler they run asks running() and starts nothing while it is true.
class LongWork {
  public:
    LongWork();
    ~LongWork();
    static bool running();
    LongWork(const LongWork&) = delete;
    LongWork& operator=(const LongWork&) = delete;
};

// The word a refused close shows in the window for a few seconds.
QString closeRefusedText();

} // namespace baza
