#include "tests/support/RepaintingWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "tests/support/XSession.h"

namespace testx {

RepaintingWindow::RepaintingWindow(const Area& area, bool continuous) : display_(XOpenDisplay(nullptr)) {
    if (!display_) throw std::runtime_error("RepaintingWindow: cannot open the display");
    const int screen = DefaultScreen(display_);
    Window root = RootWindow(display_, screen);
    // With alpha, every pixel opaque: xcompmgr -c gives such windows no shadow, so the window
    // shows nothing but the pattern.
    XVisualInfo argb{};
    if (!XMatchVisualInfo(display_, screen, 32, TrueColor, &argb))
        throw std::runtime_error("RepaintingWindow: no 32-bit visual");
    colormap_ = XCreateColormap(display_, root, argb.visual, AllocNone);
    auto w = static_cast<unsigned>(area.width), h = static_cast<unsigned>(area.height);
    XImage* image = XCreateImage(display_, argb.visual, 32, ZPixmap, 0, nullptr, w, h, 32, 0);
    image->data = static_cast<char*>(std::malloc(static_cast<std::size_t>(image->bytes_per_line) * h));
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            XPutPixel(image, x, y, 0xFF000000u | XSession::patternPixel(area.x + x, area.y + y));
    pixmap_ = XCreatePixmap(display_, root, w, h, 32);
    GC gc = XCreateGC(display_, pixmap_, 0, nullptr);
    XPutImage(display_, pixmap_, gc, image, 0, 0, 0, 0, w, h);
    XFreeGC(display_, gc);
    XDestroyImage(image);
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixmap = pixmap_;
    a.border_pixel = 0;
    a.colormap = colormap_;
    window_ = XCreateWindow(display_, root, area.x, area.y, w, h, 0, 32, InputOutput, argb.visual,
                            CWOverrideRedirect | CWBackPixmap | CWBorderPixel | CWColormap, &a);
    XMapRaised(display_, window_);
    XSync(display_, False);
    if (continuous) painter_ = std::thread([this] { Repaint(); });
}

void RepaintingWindow::repaintOnce(const Area& part) {
    XClearArea(display_, window_, part.x, part.y, static_cast<unsigned>(part.width), static_cast<unsigned>(part.height),
               False);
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
        XClearArea(dpy, window_, 0, 0, 0, 0, False);
        XSync(dpy, False);
        ++repaints_;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    XCloseDisplay(dpy);
}

}  // namespace testx
