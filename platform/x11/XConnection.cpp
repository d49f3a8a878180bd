#include "platform/x11/XConnection.h"

#include <X11/extensions/Xrandr.h>
#include <unistd.h>

#include "platform/Trace.h"

namespace xconn {
namespace {

Display* g_dpy = nullptr;
bool g_shm = false;
bool g_randr = false;
int g_randrEventBase = 0;
unsigned long g_errors = 0;

// Carried on, but not silently: the trace names the request, the error and the resource.
int RecordError(Display*, XErrorEvent* e) {
    ++g_errors;
    trace::Event("xerror", {static_cast<long>(e->request_code), static_cast<long>(e->minor_code),
                            static_cast<long>(e->error_code), static_cast<long>(e->resourceid)});
    return 0;
}

// Xlib keeps the screen size it was told at connection; a RandR change reaches it only through
// the event, which nothing else on this connection reads. Reading never blocks or flushes.
void TakeScreenChanges() {
    if (!g_dpy) return;
    while (XEventsQueued(g_dpy, QueuedAfterReading) > 0) {
        XEvent e;
        XNextEvent(g_dpy, &e);
        if (g_randr && e.type == g_randrEventBase + RRScreenChangeNotify) {
            XRRUpdateConfiguration(&e);
            trace::Event("screen", {DisplayWidth(g_dpy, DefaultScreen(g_dpy)), DisplayHeight(g_dpy, DefaultScreen(g_dpy))});
        }
    }
}

// A lost connection cannot be carried on; leave without a core dump.
int ConnectionLost(Display*) {
    _exit(1);
}

}  // namespace

bool Open() {
    if (g_dpy) return true;
    g_dpy = XOpenDisplay(nullptr);
    if (!g_dpy) return false;
    XSetErrorHandler(RecordError);
    XSetIOErrorHandler(ConnectionLost);
    g_shm = XShmQueryExtension(g_dpy);
    int randrErrorBase = 0;
    g_randr = XRRQueryExtension(g_dpy, &g_randrEventBase, &randrErrorBase);
    if (g_randr) XRRSelectInput(g_dpy, DefaultRootWindow(g_dpy), RRScreenChangeNotifyMask);
    return true;
}

Display* Dpy() { return g_dpy; }
Window Root() { return DefaultRootWindow(g_dpy); }
int ScreenWidth() {
    TakeScreenChanges();
    return DisplayWidth(g_dpy, DefaultScreen(g_dpy));
}
int ScreenHeight() {
    TakeScreenChanges();
    return DisplayHeight(g_dpy, DefaultScreen(g_dpy));
}
Visual* RootVisual() { return DefaultVisual(g_dpy, DefaultScreen(g_dpy)); }
int RootDepth() { return DefaultDepth(g_dpy, DefaultScreen(g_dpy)); }
bool HasShm() { return g_shm; }
void DisableShm() { g_shm = false; }

unsigned long ErrorCount() { return g_errors; }

}  // namespace xconn
