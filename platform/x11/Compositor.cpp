#include "platform/x11/Compositor.h"

#include <X11/extensions/Xfixes.h>

#include <string>

#include "platform/x11/BackendState.h"
#include "platform/x11/XConnection.h"

namespace compositor {

struct Watch {
    bool started = false;
    bool following = false;  // XFixes reports the owner's changes
    int eventBase = 0;
    Atom selection = 0;
    bool running = false;
};

namespace {

Watch& W() { return x11backend::Part(&x11backend::State::compositor); }

bool AskOwner() { return XGetSelectionOwner(xconn::Dpy(), W().selection) != 0; }

void Start() {
    Display* dpy = xconn::Dpy();
    W().started = true;
    W().selection = XInternAtom(dpy, ("_NET_WM_CM_S" + std::to_string(DefaultScreen(dpy))).c_str(), False);
    int errorBase = 0, major = 1, minor = 0;
    W().following = XFixesQueryExtension(dpy, &W().eventBase, &errorBase) && XFixesQueryVersion(dpy, &major, &minor);
    if (!W().following) return;
    // Selected before asking, so no change falls between; the events already queued by the
    // answer tell of changes it includes.
    XFixesSelectSelectionInput(dpy, xconn::Root(), W().selection,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
    W().running = AskOwner();
    XEvent e;
    while (XCheckTypedEvent(dpy, W().eventBase + XFixesSelectionNotify, &e)) {
    }
}

}  // namespace

bool Running() {
    if (!xconn::Dpy()) return false;
    if (!W().started) Start();
    if (!W().following) return AskOwner();
    // The changes the server has sent: a read that does not wait.
    XEvent e;
    while (xconn::NextEvent(W().eventBase + XFixesSelectionNotify, &e)) Notice(e);
    return W().running;
}

bool Notice(const _XEvent& e) {
    if (!W().following || e.type != W().eventBase + XFixesSelectionNotify) return false;
    const auto& change = reinterpret_cast<const XFixesSelectionNotifyEvent&>(e);
    if (change.selection == W().selection)
        W().running = change.subtype == XFixesSetSelectionOwnerNotify && change.owner != 0;
    return true;
}

}  // namespace compositor

void x11backend::Free(compositor::Watch* part) { delete part; }
