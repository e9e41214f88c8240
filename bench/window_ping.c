/* Asks an X window every INTERVAL ms whether its program answers, the way a
 * window manager does (_NET_WM_PING, which Qt answers from its event loop),
 * and records how long each reply took. Ends when the window goes away or
 * after SECONDS; prints "pings N answered M longest_ms X unanswered_ms Y
 * slower_than_250ms K" (as tests/windows/window_probe.cpp, with the count of
 * replies slower than 250 ms): the longest of the replies that came, and how
 * long the last ping waited when the window went away before its reply; for
 * such a ping the clock time it was sent ("unanswered_sent_unix_ms T",
 * milliseconds since 1970, to set beside the program's run log); then one
 * line per ping ("ms-since-start reply-ms").
 *
 *   window_ping WINDOW-ID [INTERVAL-MS [SECONDS]]
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double nowMs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static double unixMs(void) {
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static int gone = 0;
static int onError(Display* d, XErrorEvent* e) {
    (void)d;
    if (e->error_code == BadWindow)
        gone = 1;
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: window_ping WINDOW-ID [INTERVAL-MS [SECONDS]]\n");
        return 64;
    }
    const Window window = strtoul(argv[1], NULL, 0);
    const int interval = argc > 2 ? atoi(argv[2]) : 200;
    const double limit = (argc > 3 ? atof(argv[3]) : 600) * 1000.0;
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "window_ping: no display\n");
        return 1;
    }
    XSetErrorHandler(onError);
    const Window root = DefaultRootWindow(d);
    const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(d, "_NET_WM_PING", False);
    /* Qt sends its reply to the root window for the structure masks. */
    XSelectInput(d, root, StructureNotifyMask | SubstructureNotifyMask);
    XSelectInput(d, window, StructureNotifyMask);

    enum { kMax = 100000 };
    static double at[kMax], took[kMax];
    int count = 0, slow = 0;
    double longest = 0, unanswered = 0, unansweredSent = 0;
    const double start = nowMs();
    unsigned long serial = 1;
    while (!gone && nowMs() - start < limit && count < kMax) {
        XEvent e = {0};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = protocols;
        e.xclient.format = 32;
        e.xclient.data.l[0] = (long)ping;
        e.xclient.data.l[1] = (long)serial; /* stands for the timestamp; echoed back */
        e.xclient.data.l[2] = (long)window;
        const double sent = nowMs();
        const double sentClock = unixMs();
        XSendEvent(d, window, False, NoEventMask, &e);
        XFlush(d);
        int answered = 0;
        while (!answered && !gone) {
            while (!answered && XPending(d)) {
                XEvent r;
                XNextEvent(d, &r);
                if (r.type == DestroyNotify && r.xdestroywindow.window == window)
                    gone = 1;
                else if (r.type == UnmapNotify && r.xunmap.window == window)
                    gone = 1;
                else if (r.type == ClientMessage && r.xclient.message_type == protocols &&
                         (Atom)r.xclient.data.l[0] == ping &&
                         (unsigned long)r.xclient.data.l[1] == serial)
                    answered = 1;
            }
            if (answered || gone)
                break;
            struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
            poll(&p, 1, 100);
            XSync(d, False); /* a window that went away shows as BadWindow */
        }
        /* A window that went away without answering counts as not answering
         * until then. */
        const double reply = nowMs() - sent;
        at[count] = sent - start;
        took[count] = reply;
        ++count;
        if (!answered) {
            unanswered = reply;
            unansweredSent = sentClock;
            break;
        }
        if (reply > longest)
            longest = reply;
        if (reply > 250)
            ++slow;
        ++serial;
        const double next = sent + interval;
        while (nowMs() < next && !gone) {
            struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
            int wait = (int)(next - nowMs());
            poll(&p, 1, wait > 0 ? wait : 0);
            while (XPending(d)) {
                XEvent r;
                XNextEvent(d, &r);
                if ((r.type == DestroyNotify && r.xdestroywindow.window == window) ||
                    (r.type == UnmapNotify && r.xunmap.window == window))
                    gone = 1;
            }
        }
    }
    printf("pings %d answered %d longest_ms %.1f unanswered_ms %.1f slower_than_250ms %d\n", count,
           count - (unanswered > 0), longest, unanswered, slow);
    if (unansweredSent > 0)
        printf("unanswered_sent_unix_ms %.0f\n", unansweredSent);
    for (int i = 0; i < count; ++i)
        printf("%.0f %.1f\n", at[i], took[i]);
    XCloseDisplay(d);
    return 0;
}
