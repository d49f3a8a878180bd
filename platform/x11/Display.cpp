// The Qt backend's requests on the layer's own X connection.
#include "platform/seam/Display.h"

#include <X11/Xatom.h>

#include <cstring>
#include <string>

#include "platform/x11/DisplayFigure.h"
#include "platform/x11/PixelBuffer.h"
#include "platform/x11/WindowManager.h"
#include "platform/x11/XConnection.h"

namespace display {
namespace {

// _NET_WM_MOVERESIZE directions for a move or size led by the keyboard, as the menu starts them.
constexpr long kSizeKeyboard = 9;
constexpr long kMoveKeyboard = 10;
constexpr long kSourceApplication = 1;

void StartMoveResize(unsigned long window, int x, int y, long direction) {
    Display* dpy = xconn::Dpy();
    if (!dpy || !window) return;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(dpy, "_NET_WM_MOVERESIZE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = x;
    e.xclient.data.l[1] = y;
    e.xclient.data.l[2] = direction;
    e.xclient.data.l[4] = kSourceApplication;
    XSendEvent(dpy, xconn::Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(dpy);
}

}  // namespace

bool Open() { return xconn::Open(); }

std::string WhyUnsupported() {
    const char* why = xconn::WhyUnsupported();
    return *why ? std::string(why) + " (depth " + std::to_string(xconn::RootDepth()) + ")" : std::string();
}

void Shutdown() {
    displayfigure::Shutdown();
    pixelpool::Drain();
}

void Settle() {
    displayfigure::Settle();
    xconn::EndHandler();
}

void NameWindow(unsigned long window, const char* name) {
    Display* dpy = xconn::Dpy();
    if (!dpy || !window || !name) return;
    XStoreName(dpy, window, name);
    XChangeProperty(dpy, window, XInternAtom(dpy, "_NET_WM_NAME", False), XInternAtom(dpy, "UTF8_STRING", False), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(name), static_cast<int>(std::strlen(name)));
    XFlush(dpy);
}

bool WindowManagerKeepsAbove() {
    Display* dpy = xconn::Dpy();
    return dpy && windowmanager::Supports(XInternAtom(dpy, "_NET_WM_STATE_ABOVE", False));
}

bool WindowManagerMovesResizes() {
    Display* dpy = xconn::Dpy();
    return dpy && windowmanager::Supports(XInternAtom(dpy, "_NET_WM_MOVERESIZE", False));
}

void PlaceWindow(unsigned long window, int x, int y, int width, int height) {
    Display* dpy = xconn::Dpy();
    if (!dpy || !window || width < 1 || height < 1) return;
    auto w = static_cast<Window>(window);
    // Static gravity: the position is the window's own, whatever frame the window manager adds.
    XSizeHints hints{};
    long supplied = 0;
    XGetWMNormalHints(dpy, w, &hints, &supplied);
    hints.flags |= PWinGravity;
    hints.win_gravity = StaticGravity;
    XSetWMNormalHints(dpy, w, &hints);
    XMoveResizeWindow(dpy, w, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFlush(dpy);
}

void Raise(unsigned long window) {
    Display* dpy = xconn::Dpy();
    if (!dpy || !window) return;
    XRaiseWindow(dpy, window);
    XFlush(dpy);
}

void KeepOffTaskbar(unsigned long window) {
    Display* dpy = xconn::Dpy();
    if (!dpy || !window) return;
    Atom states[] = {XInternAtom(dpy, "_NET_WM_STATE_SKIP_TASKBAR", False), XInternAtom(dpy, "_NET_WM_STATE_SKIP_PAGER", False)};
    XChangeProperty(dpy, window, XInternAtom(dpy, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeAppend,
                    reinterpret_cast<const unsigned char*>(states), 2);
    // Qt adds its own states to what the property holds when it maps the window, on its own
    // connection: this must be in place by then.
    XSync(dpy, False);
}

void StartKeyboardMove(unsigned long window, int x, int y) { StartMoveResize(window, x, y, kMoveKeyboard); }

void StartKeyboardSize(unsigned long window, int x, int y) { StartMoveResize(window, x, y, kSizeKeyboard); }

}  // namespace display
