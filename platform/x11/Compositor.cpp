#include "platform/x11/Compositor.h"

#include <X11/extensions/Xfixes.h>

#include <string>

#include "platform/x11/XConnection.h"

namespace compositor {
namespace {

struct Watch {
    bool started = false;
    bool following = false;  // XFixes reports the owner's changes
    int eventBase = 0;
    Atom selection = 0;
    bool running = false;
};

Watch g_watch;

bool AskOwner() { return XGetSelectionOwner(xconn::Dpy(), g_watch.selection) != 0; }

void Start() {
    Display* dpy = xconn::Dpy();
    g_watch.started = true;
    g_watch.selection = XInternAtom(dpy, ("_NET_WM_CM_S" + std::to_string(DefaultScreen(dpy))).c_str(), False);
    int errorBase = 0, major = 1, minor = 0;
    g_watch.following = XFixesQueryExtension(dpy, &g_watch.eventBase, &errorBase) && XFixesQueryVersion(dpy, &major, &minor);
    if (!g_watch.following) return;
    // Selected before asking, so no change falls between; the events already queued by the
    // answer tell of changes it includes.
    XFixesSelectSelectionInput(dpy, xconn::Root(), g_watch.selection,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
    g_watch.running = AskOwner();
    XEvent e;
    while (XCheckTypedEvent(dpy, g_watch.eventBase + XFixesSelectionNotify, &e)) {
    }
}

}  // namespace

bool Running() {
    if (!xconn::Dpy()) return false;
    if (!g_watch.started) Start();
    if (!g_watch.following) return AskOwner();
    // The changes the server has sent: a read that does not wait.
    XEvent e;
    while (xconn::NextEvent(g_watch.eventBase + XFixesSelectionNotify, &e)) Notice(e);
    return g_watch.running;
}

bool Notice(const _XEvent& e) {
    if (!g_watch.following || e.type != g_watch.eventBase + XFixesSelectionNotify) return false;
    const auto& change = reinterpret_cast<const XFixesSelectionNotifyEvent&>(e);
    if (change.selection == g_watch.selection)
        g_watch.running = change.subtype == XFixesSetSelectionOwnerNotify && change.owner != 0;
    return true;
}

}  // namespace compositor
