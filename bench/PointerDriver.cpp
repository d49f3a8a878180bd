// A second X client for follow-cpu.sh: sizes the magnifier's window from outside, as a user
// dragging its border would, and moves the pointer as a hand would, at a steady rate.
//   orbisk_pointer fit WIDTH HEIGHT [right]   client area WIDTH x HEIGHT, centred on the screen,
//                                            or at its right edge, centred from top to bottom
//   orbisk_pointer sweep SECONDS HZ   moves the pointer round an ellipse; prints the move count
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "res/ProductVersion.h"

namespace {

constexpr const char* kTopPrefix = ORBISK_NAME_VERSION;
constexpr const char* kClientName = "orbisk-client";

using Clock = std::chrono::steady_clock;

Display* g_dpy = nullptr;

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }  // windows may vanish while we look

std::string WindowName(Window w) {
    Atom utf8 = XInternAtom(g_dpy, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(g_dpy, w, XInternAtom(g_dpy, "_NET_WM_NAME", False), 0, 256, False, utf8, &type, &format,
                           &count, &after, &data) == Success && data) {
        name.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    if (name.empty()) {
        char* legacy = nullptr;
        if (XFetchName(g_dpy, w, &legacy) && legacy) {
            name = legacy;
            XFree(legacy);
        }
    }
    return name;
}

// The first window below `from`, depth first, whose name starts with `prefix`.
Window Find(Window from, const char* prefix) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(g_dpy, from, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        if (WindowName(children[i]).starts_with(prefix)) found = children[i];
        if (!found) found = Find(children[i], prefix);
    }
    if (children) XFree(children);
    return found;
}

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Box&) const = default;
};

Box RootBox(Window w) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(g_dpy, w, &a)) return {};
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(g_dpy, w, DefaultRootWindow(g_dpy), 0, 0, &x, &y, &child);
    return {x, y, a.width, a.height};
}

// Polls until `done` or the deadline; the program and the window manager answer in their time.
template <typename F>
bool WaitFor(F done, std::chrono::milliseconds deadline) {
    auto end = Clock::now() + deadline;
    for (;;) {
        XSync(g_dpy, False);
        if (done()) return true;
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int Fit(int width, int height, bool right) {
    Window top = 0, client = 0;
    WaitFor([&] {
        top = Find(DefaultRootWindow(g_dpy), kTopPrefix);
        client = top ? Find(top, kClientName) : 0;
        return client && RootBox(client).w > 0;
    }, std::chrono::seconds(10));
    if (!client) {
        std::fprintf(stderr, "orbisk_pointer: no window named \"%s...\" with a client area\n", kTopPrefix);
        return 1;
    }
    int screenW = DisplayWidth(g_dpy, DefaultScreen(g_dpy)), screenH = DisplayHeight(g_dpy, DefaultScreen(g_dpy));
    Box want{right ? screenW - width : (screenW - width) / 2, (screenH - height) / 2, width, height};
    // The window manager decides where a requested position lands; move by the error until the
    // client area is where it should be.
    Box topNow = RootBox(top);
    int reqX = topNow.x, reqY = topNow.y;
    for (int attempt = 0; attempt < 6; ++attempt) {
        Box c = RootBox(client), t = RootBox(top);
        if (c == want) break;
        if (c.w != width || c.h != height) {
            XResizeWindow(g_dpy, top, static_cast<unsigned>(t.w + width - c.w), static_cast<unsigned>(t.h + height - c.h));
            WaitFor([&] { Box n = RootBox(client); return n.w == width && n.h == height; }, std::chrono::seconds(2));
            c = RootBox(client);
        }
        if (c.x != want.x || c.y != want.y) {
            reqX += want.x - c.x;
            reqY += want.y - c.y;
            XMoveWindow(g_dpy, top, reqX, reqY);
            WaitFor([&] { Box n = RootBox(client); return n.x == want.x && n.y == want.y; }, std::chrono::seconds(2));
        }
    }
    Box c = RootBox(client);
    std::printf("client %dx%d at %d,%d; title \"%s\"\n", c.w, c.h, c.x, c.y, WindowName(top).c_str());
    return c == want ? 0 : 1;
}

int Sweep(double seconds, double hz) {
    int screenW = DisplayWidth(g_dpy, DefaultScreen(g_dpy)), screenH = DisplayHeight(g_dpy, DefaultScreen(g_dpy));
    const double cx = screenW / 2.0, cy = screenH / 2.0, rx = screenW * 0.35, ry = screenH * 0.35;
    const double lapSeconds = 4.0;
    auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hz));
    auto start = Clock::now(), next = start;
    long moves = 0;
    for (; moves < std::lround(seconds * hz); ++moves) {
        // A fixed schedule, not a fixed sleep, so a late move does not slow the rate.
        std::this_thread::sleep_until(next);
        double a = 2 * M_PI * static_cast<double>(moves) / (hz * lapSeconds);
        XTestFakeMotionEvent(g_dpy, DefaultScreen(g_dpy), static_cast<int>(cx + rx * std::cos(a)),
                             static_cast<int>(cy + ry * std::sin(a)), CurrentTime);
        XFlush(g_dpy);
        next += period;
    }
    XSync(g_dpy, False);
    std::printf("%ld\n", moves);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    g_dpy = XOpenDisplay(nullptr);
    if (!g_dpy) {
        std::fprintf(stderr, "orbisk_pointer: cannot open the X display\n");
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);
    int status = 2;
    bool right = argc == 5 && std::strcmp(argv[4], "right") == 0;
    if ((argc == 4 || right) && std::strcmp(argv[1], "fit") == 0)
        status = Fit(std::atoi(argv[2]), std::atoi(argv[3]), right);
    else if (argc == 4 && std::strcmp(argv[1], "sweep") == 0)
        status = Sweep(std::atof(argv[2]), std::atof(argv[3]));
    else
        std::fprintf(stderr, "usage: %s fit WIDTH HEIGHT [right] | sweep SECONDS HZ\n", argv[0]);
    XCloseDisplay(g_dpy);
    return status;
}
