#include "tests/support/RepaintingWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "tests/support/ScreenChannels.h"
#include "tests/support/XSession.h"

namespace testx {

RepaintingWindow::RepaintingWindow(const Area& area, Repaints repaints)
    : display_(XOpenDisplay(nullptr)), late_(repaints == Repaints::Late) {
    if (!display_) throw std::runtime_error("RepaintingWindow: cannot open the display");
    const int screen = DefaultScreen(display_);
    Window root = RootWindow(display_, screen);
    // With alpha, every pixel opaque: xcompmgr -c gives such windows no shadow, so the window
    // shows nothing but the pattern. The terminal has the screen's own visual: the server keeps
    // the pixels of a window deeper than the root off the screen, and exposing one clears nothing.
    XVisualInfo visual{};
    if (late_) {
        visual.visual = DefaultVisual(display_, screen);
        visual.depth = DefaultDepth(display_, screen);
    } else if (!XMatchVisualInfo(display_, screen, 32, TrueColor, &visual)) {
        throw std::runtime_error("RepaintingWindow: no 32-bit visual");
    }
    const std::uint32_t opaque = visual.depth == 32 ? 0xFF000000u : 0u;
    colormap_ = XCreateColormap(display_, root, visual.visual, AllocNone);
    auto w = static_cast<unsigned>(area.width), h = static_cast<unsigned>(area.height);
    XImage* image = XCreateImage(display_, visual.visual, static_cast<unsigned>(visual.depth), ZPixmap, 0, nullptr, w, h,
                                 32, 0);
    image->data = static_cast<char*>(std::malloc(static_cast<std::size_t>(image->bytes_per_line) * h));
    const ScreenChannels channels(visual.visual->red_mask, visual.visual->green_mask, visual.visual->blue_mask,
                                  visual.depth);
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            XPutPixel(image, x, y, opaque | channels.pack(XSession::patternPixel(area.x + x, area.y + y)));
    pixmap_ = XCreatePixmap(display_, root, w, h, static_cast<unsigned>(visual.depth));
    GC gc = XCreateGC(display_, pixmap_, 0, nullptr);
    XPutImage(display_, pixmap_, gc, image, 0, 0, 0, 0, w, h);
    XFreeGC(display_, gc);
    XDestroyImage(image);
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixmap = pixmap_;
    a.background_pixel = opaque;  // black
    a.border_pixel = 0;
    a.colormap = colormap_;
    window_ = XCreateWindow(display_, root, area.x, area.y, w, h, 0, visual.depth, InputOutput, visual.visual,
                            CWOverrideRedirect | (late_ ? CWBackPixel : CWBackPixmap) | CWBorderPixel | CWColormap, &a);
    if (late_) {
        // Selected before the map, so that the first exposure is seen too; the window must
        // exist by then.
        XSync(display_, False);
        Display* painter = XOpenDisplay(nullptr);
        if (!painter) throw std::runtime_error("RepaintingWindow: cannot open the display");
        XSelectInput(painter, window_, ExposureMask);
        XSync(painter, False);
        painter_ = std::thread([this, painter] { PaintExposures(painter); });
    }
    XMapRaised(display_, window_);
    XSync(display_, False);
    if (repaints == Repaints::Continuously) painter_ = std::thread([this] { Repaint(); });
    // Shown whole before anything looks at it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (late_ && repaints_ == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void RepaintingWindow::repaintOnce(const Area& part) {
    if (late_) {
        GC gc = XCreateGC(display_, window_, 0, nullptr);
        XCopyArea(display_, pixmap_, window_, gc, part.x, part.y, static_cast<unsigned>(part.width),
                  static_cast<unsigned>(part.height), part.x, part.y);
        XFreeGC(display_, gc);
    } else {
        XClearArea(display_, window_, part.x, part.y, static_cast<unsigned>(part.width),
                   static_cast<unsigned>(part.height), False);
    }
    XSync(display_, False);
    ++repaints_;
}

RepaintingWindow::~RepaintingWindow() {
    stop_ = true;
    if (painter_.joinable()) painter_.join();
    XDestroyWindow(display_, window_);
    XFreePixmap(display_, pixmap_);
    XFreeColormap(display_, colormap_);
    XCloseDisplay(display_);
}

bool RepaintingWindow::mapped() {
    XWindowAttributes a{};
    return XGetWindowAttributes(display_, window_, &a) && a.map_state == IsViewable;
}

// Clearing to the background repaints the whole window, which the server reports as damage.
void RepaintingWindow::Repaint() {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return;
    while (!stop_) {
        // Zero width and height reach to the window's edges, and False asks for no Expose events.
        XClearArea(dpy, window_, 0, 0, 0, 0, False);
        XSync(dpy, False);
        ++repaints_;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    XCloseDisplay(dpy);
}

// What the server exposed, painted from the window's pixels 30 ms later: the server has shown
// the black background there in between.
void RepaintingWindow::PaintExposures(Display* dpy) {
    GC gc = XCreateGC(dpy, pixmap_, 0, nullptr);
    while (!stop_) {
        if (XPending(dpy) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        XEvent e{};
        XNextEvent(dpy, &e);
        if (e.type != Expose) continue;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        const XExposeEvent& x = e.xexpose;
        XCopyArea(dpy, pixmap_, window_, gc, x.x, x.y, static_cast<unsigned>(x.width), static_cast<unsigned>(x.height),
                  x.x, x.y);
        XSync(dpy, False);
        ++repaints_;
    }
    XFreeGC(dpy, gc);
    XCloseDisplay(dpy);
}

}  // namespace testx
