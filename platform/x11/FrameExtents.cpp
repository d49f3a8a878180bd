#include "platform/seam/FrameExtents.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <chrono>
#include <memory>

#include "platform/x11/EventMasks.h"
#include "platform/x11/WindowManager.h"
#include "platform/x11/XConnection.h"
#include "platform/x11/XOwners.h"

namespace windowframe {
namespace {

// Those that answer do so within milliseconds; one that lists the request but never answers
// (fluxbox) costs no more than this before the window is shown.
constexpr std::chrono::milliseconds kAnswerDeadline{100};

using XData = xown::Data<unsigned char>;

bool ReadProperty(Display* dpy, Window w, Extents* out) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* raw = nullptr;
    if (XGetWindowProperty(dpy, w, XInternAtom(dpy, "_NET_FRAME_EXTENTS", False), 0, 4, False, XA_CARDINAL, &type,
                           &format, &count, &after, &raw) != Success)
        return false;
    XData data(raw);
    if (!data || format != 32 || count != 4) return false;
    auto* v = reinterpret_cast<const long*>(data.get());
    *out = {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3])};
    return true;
}

// The child of the root that holds w; w itself when nobody reparented it; 0 on an error.
Window TopLevel(Display* dpy, Window w) {
    for (;;) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(dpy, w, &root, &parent, &children, &count)) return 0;
        XData owned(reinterpret_cast<unsigned char*>(children));
        if (parent == root || parent == 0) return w;
        w = parent;
    }
}

// A window manager without the EWMH property (twm) still shows its frame in the window tree.
bool ReadTree(Display* dpy, Window w, Extents* out) {
    Window frame = TopLevel(dpy, w);
    if (!frame || frame == w) return false;
    XWindowAttributes fa, wa;
    if (!XGetWindowAttributes(dpy, frame, &fa) || !XGetWindowAttributes(dpy, w, &wa)) return false;
    if (fa.map_state != IsViewable) return false;
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(dpy, w, xconn::Root(), 0, 0, &x, &y, &child)) return false;
    // The frame's position is that of its border's outer corner; its size leaves the border out.
    int outerW = fa.width + 2 * fa.border_width, outerH = fa.height + 2 * fa.border_width;
    *out = {x - fa.x, fa.x + outerW - (x + wa.width), y - fa.y, fa.y + outerH - (y + wa.height)};
    return true;
}

}  // namespace

bool Request(unsigned long window, Extents* out) {
    Display* dpy = xconn::Dpy();
    if (!dpy || !window) return false;
    auto w = static_cast<Window>(window);
    Atom request = XInternAtom(dpy, "_NET_REQUEST_FRAME_EXTENTS", False);
    if (ReadProperty(dpy, w, out)) return true;
    if (!windowmanager::Supports(request)) return false;

    eventmask::Add(w, PropertyChangeMask);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = request;
    e.xclient.format = 32;
    XSendEvent(dpy, xconn::Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(dpy);
    bool known = false;
    auto deadline = std::chrono::steady_clock::now() + kAnswerDeadline;
    while (!(known = ReadProperty(dpy, w, out))) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        // The property's change wakes this connection; the event itself is of no further use.
        pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count()));
        XEvent ignored;
        while (XCheckTypedWindowEvent(dpy, w, PropertyNotify, &ignored)) {
        }
    }
    eventmask::Remove(w, PropertyChangeMask);
    return known;
}

bool Framed(unsigned long window, Extents* out) {
    Display* dpy = xconn::Dpy();
    if (!dpy || !window) return false;
    auto w = static_cast<Window>(window);
    return ReadProperty(dpy, w, out) || ReadTree(dpy, w, out);
}

}  // namespace windowframe
