/*
 * Watches one window's end and takes the keyboard focus through small X clients, each object
 * owning one connection from construction to destruction. UnmapWatch lets the server's events
 * queue up and counts them when asked; FocusWindow creates a window and waits until the server
 * reports it viewable and then focused. Both constructors throw if the display cannot be opened.
 */
#include "tests/support/WindowProbes.h"

#include <X11/Xlib.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace testx {
namespace {

Display* OpenOrThrow() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) throw std::runtime_error("cannot open the display");
    return d;
}

// Polls with XSync until the condition holds, for up to ten seconds.
template <class F>
bool WaitOn(Display* d, F condition) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        XSync(d, False);
        // The condition is tested before the deadline, so it runs at least once.
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

UnmapWatch::UnmapWatch(unsigned long window) : display_(OpenOrThrow()), window_(window) {
    XSelectInput(display_, window_, StructureNotifyMask);
    // The selection is in force at the server before the constructor returns, so no later unmap is
    // missed.
    XSync(display_, False);
}

UnmapWatch::~UnmapWatch() { XCloseDisplay(display_); }

int UnmapWatch::count() {
    XSync(display_, False);
    while (XPending(display_)) {
        XEvent e;
        XNextEvent(display_, &e);
        // Destroying a mapped window first unmaps it, so that adds two.
        if ((e.type == UnmapNotify && e.xunmap.window == window_) ||
            (e.type == DestroyNotify && e.xdestroywindow.window == window_))
            ++count_;
    }
    return count_;
}

FocusWindow::FocusWindow(int x, int y, int width, int height) : display_(OpenOrThrow()) {
    Window root = DefaultRootWindow(display_);
    window_ = XCreateSimpleWindow(display_, root, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                  0, 0, WhitePixel(display_, DefaultScreen(display_)));
    XStoreName(display_, window_, "orbisk-test-focus");
    XMapRaised(display_, window_);
    auto viewable = [&] {
        XWindowAttributes a;
        return XGetWindowAttributes(display_, window_, &a) && a.map_state == IsViewable;
    };
    // Focusing a window that is not viewable yet is an error, so wait for the window manager.
    bool ok = WaitOn(display_, viewable);
    if (ok) {
        XSetInputFocus(display_, window_, RevertToPointerRoot, CurrentTime);
        ok = WaitOn(display_, [&] { return hasFocus(); });
    }
    if (!ok) {
        // The destructor will not run after a throw; closing the connection also makes the server
        // destroy the window.
        XCloseDisplay(display_);
        throw std::runtime_error("the focus window did not get the focus");
    }
}

FocusWindow::~FocusWindow() {
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
}

bool FocusWindow::hasFocus() {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return focus == window_;
}

}  // namespace testx
