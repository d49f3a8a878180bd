// The Qt backend's requests on the layer's own X connection.
#include "platform/seam/Display.h"

#include <X11/Xatom.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/x11/BackendState.h"
#include "platform/x11/DamageTracker.h"
#include "platform/x11/DisplayFigure.h"
#include "platform/x11/PixelBuffer.h"
#include "platform/x11/ScreenCopy.h"
#include "platform/x11/RepaintUnder.h"
#include "platform/x11/WindowManager.h"
#include "platform/x11/XConnection.h"

namespace display {
namespace {

// _NET_WM_MOVERESIZE directions for a move or size led by the keyboard, as the menu starts them.
constexpr long kSizeKeyboard = 9;
constexpr long kMoveKeyboard = 10;
constexpr long kSourceApplication = 1;

// Asks the window manager to lead the move or size; nothing here changes the window itself. x and
// y are root coordinates. Without a connection or a window it does nothing.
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
    // data.l[3], the mouse button, stays 0 from the zeroed event, since no button leads a keyboard
    // move.
    e.xclient.data.l[4] = kSourceApplication;
    // Sent to the root with these masks, as EWMH asks, so that the window manager receives it.
    XSendEvent(dpy, xconn::Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(dpy);
}

// Whether a local server listens for display ":N" (or "unix:N"), on its socket in the file
// system or on the abstract one that XWayland and most servers also keep.
bool LocalServerListens(const std::string& name) {
    std::string::size_type colon = name.rfind(':');
    if (colon == std::string::npos || (colon != 0 && name.compare(0, colon, "unix") != 0)) return false;
    std::string number = name.substr(colon + 1, name.find('.', colon) - colon - 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return false;
    std::string path = "/tmp/.X11-unix/X" + number;
    for (bool abstract : {false, true}) {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path + (abstract ? 1 : 0), path.c_str(), path.size());
        socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + (abstract ? 1 : 0));
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        bool listening = connect(fd, reinterpret_cast<sockaddr*>(&addr), length) == 0;
        close(fd);
        if (listening) return true;
    }
    return false;
}

}  // namespace

bool Open() { return xconn::Open(); }

std::string WhyNotOpened() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return "DISPLAY is not set; it needs an X11 session or XWayland";
    std::string display = std::string("\"") + name + "\"";
    // A server that takes the connection and then refuses it wants an authorisation we lack.
    if (LocalServerListens(name)) {
        const char* authority = std::getenv("XAUTHORITY");
        return "the X server on " + display + " refused the connection: no authorisation (" +
               (authority && *authority ? "XAUTHORITY \"" + std::string(authority) + "\" does not admit it"
                                        : std::string("XAUTHORITY is not set")) +
               ")";
    }
    return "no X server answers on " + display;
}

std::string WhyUnsupported() {
    const char* why = xconn::WhyUnsupported();
    // An empty reason gives an empty string; otherwise the depth follows, as in "reason (depth
    // 16)".
    return *why ? std::string(why) + " (depth " + std::to_string(xconn::RootDepth()) + ")" : std::string();
}

void OnLost(void (*saveFirst)()) {
    static void (*save)() = nullptr;
    save = saveFirst;
    xconn::SetLostHandler([] {
        std::vector<PixelRect> areas = displayfigure::Forsake();
        if (save) save();
        if (xconn::Reopen()) RepaintUnder(areas);
    });
}

void Abandon() { displayfigure::Abandon(); }

void Shutdown() {
    displayfigure::Shutdown();
    pixelpool::Drain();
    // Freed while the connection is open.
    damage::Stop();
    x11backend::Get().rootCopy.reset();
}

void Settle() {
    displayfigure::Settle();
    xconn::EndHandler();
    screencopy::HandlerEnded();
}

void NameWindow(unsigned long window, const char* name) {
    Display* dpy = xconn::Dpy();
    if (!dpy || !window || !name) return;
    XStoreName(dpy, window, name);
    // WM_NAME alone does not mark the text as UTF-8; the length counts bytes, without the
    // terminating null.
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
