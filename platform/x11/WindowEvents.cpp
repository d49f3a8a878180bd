#include "platform/seam/WindowEvents.h"

#include <algorithm>

#include "platform/x11/BackendState.h"
#include "platform/x11/Compositor.h"
#include "platform/x11/DamageTracker.h"
#include "platform/x11/DisplayFigure.h"
#include "platform/x11/EventMasks.h"
#include "platform/x11/XConnection.h"

namespace windowevents {
namespace {

constexpr long kMask = StructureNotifyMask | VisibilityChangeMask;

struct Watched {
    Window window;
    std::vector<Window> chain;  // the window and its ancestors below the root
};

}  // namespace

struct Watching {
    std::vector<Watched> windows;
    unsigned long lookedAt = 0;  // the next request when the last look found nothing more
};

namespace {

Watching& W() { return x11backend::Part(&x11backend::State::windows); }

std::vector<Window> ChainOf(Window w) {
    std::vector<Window> chain;
    Display* dpy = xconn::Dpy();
    Window root = xconn::Root();
    while (w && w != root) {
        chain.push_back(w);
        Window r = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(dpy, w, &r, &parent, &children, &n)) break;
        if (children) XFree(children);
        w = parent;
    }
    return chain;
}

// Selecting adds to what the server sends us; other clients' selections are their own.
// The new chain first, so that a window in both never goes unselected.
void Select(Watched& w) {
    std::vector<Window> old = std::move(w.chain);
    w.chain = ChainOf(w.window);
    for (Window c : w.chain) eventmask::Add(c, kMask);
    for (Window c : old) eventmask::Remove(c, kMask);
}

bool Overlap(const XWindowAttributes& a, const XWindowAttributes& b) {
    int aw = a.width + 2 * a.border_width, ah = a.height + 2 * a.border_width;
    int bw = b.width + 2 * b.border_width, bh = b.height + 2 * b.border_width;
    return a.x < b.x + bw && b.x < a.x + aw && a.y < b.y + bh && b.y < a.y + ah;
}

// Whether a window the window manager manages lies over the frame: menus, tooltips and the
// layer's own overlays are override-redirect and pass over it for a moment.
bool CoveredByManaged(Window frame) {
    Display* dpy = xconn::Dpy();
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, xconn::Root(), &root, &parent, &children, &n)) return false;
    std::vector<Window> stack(children, children + n);
    if (children) XFree(children);
    auto at = std::find(stack.begin(), stack.end(), frame);
    XWindowAttributes mine{};
    if (at == stack.end() || !XGetWindowAttributes(dpy, frame, &mine)) return false;
    for (auto it = at + 1; it != stack.end(); ++it) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(dpy, *it, &a) && a.map_state == IsViewable && !a.override_redirect && a.c_class == InputOutput &&
            Overlap(mine, a))
            return true;
    }
    return false;
}

Watched* Owner(Window w) {
    for (Watched& watched : W().windows)
        if (std::find(watched.chain.begin(), watched.chain.end(), w) != watched.chain.end()) return &watched;
    return nullptr;
}

}  // namespace

void Watch(unsigned long window) {
    if (!xconn::Dpy() || !window) return;
    Unwatch(window);
    W().windows.push_back({window, {}});
    Select(W().windows.back());
    XSync(xconn::Dpy(), False);
}

void Unwatch(unsigned long window) {
    std::erase_if(W().windows, [window](const Watched& w) {
        if (w.window != window) return false;
        for (Window c : w.chain) eventmask::Remove(c, kMask);
        return true;
    });
}

int ConnectionFd() { return xconn::Dpy() ? ConnectionNumber(xconn::Dpy()) : -1; }

std::vector<Event> Take() {
    std::vector<Event> events;
    Display* dpy = xconn::Dpy();
    if (!dpy) return events;
    while (XPending(dpy) > 0) {
        XEvent e{};
        XNextEvent(dpy, &e);
        if (xconn::TakeScreenEvent(e) || damage::Notice(e) || compositor::Notice(e)) continue;
        Window about = e.xany.window;
        if (e.type == UnmapNotify) about = e.xunmap.window;
        if (e.type == DestroyNotify) about = e.xdestroywindow.window;
        if (e.type == ReparentNotify) about = e.xreparent.window;
        Watched* w = Owner(about);
        if (!w) continue;
        Kind kind = Kind::Changed;
        if (e.type == UnmapNotify) kind = Kind::Unmapped;
        if (e.type == VisibilityNotify && e.xvisibility.state != VisibilityUnobscured && !w->chain.empty() &&
            about == w->chain.back() && CoveredByManaged(about))
            events.push_back({w->window, Kind::Covered});
        if (e.type == DestroyNotify && about == w->window) kind = Kind::Destroyed;
        events.push_back({w->window, kind});
        if (kind == Kind::Destroyed) {
            Unwatch(w->window);
        } else if (e.type == ReparentNotify || e.type == DestroyNotify) {
            Select(*w);
        }
    }
    W().lookedAt = NextRequest(dpy);
    return events;
}

std::vector<Event> TakeRead() {
    Display* dpy = xconn::Dpy();
    // Only waiting for a reply reads the connection behind Xlib's queue, and every wait follows
    // a request; with none sent since, the queue is all there is to look at.
    if (dpy && NextRequest(dpy) == W().lookedAt && !xconn::ReadOutsideXlib() && XEventsQueued(dpy, QueuedAlready) == 0)
        return {};
    return Take();
}

bool RepairedRepainted() { return displayfigure::RepairedRepainted(); }

bool Viewable(unsigned long window) {
    XWindowAttributes a{};
    // A window another client destroyed gives BadWindow, which the error handler swallows.
    return xconn::Dpy() && window && XGetWindowAttributes(xconn::Dpy(), window, &a) && a.map_state == IsViewable;
}

}  // namespace windowevents

void x11backend::Free(windowevents::Watching* part) { delete part; }
