#include "platform/x11/XConnection.h"

#include <unistd.h>

namespace xconn {
namespace {

Display* g_dpy = nullptr;
bool g_shm = false;
unsigned long g_errors = 0;

int RecordError(Display*, XErrorEvent*) {
    ++g_errors;
    return 0;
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
    return true;
}

Display* Dpy() { return g_dpy; }
Window Root() { return DefaultRootWindow(g_dpy); }
int ScreenWidth() { return DisplayWidth(g_dpy, DefaultScreen(g_dpy)); }
int ScreenHeight() { return DisplayHeight(g_dpy, DefaultScreen(g_dpy)); }
Visual* RootVisual() { return DefaultVisual(g_dpy, DefaultScreen(g_dpy)); }
int RootDepth() { return DefaultDepth(g_dpy, DefaultScreen(g_dpy)); }
bool HasShm() { return g_shm; }
void DisableShm() { g_shm = false; }

unsigned long ErrorCount() { return g_errors; }

}  // namespace xconn
