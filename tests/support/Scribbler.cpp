/*
 * Draws on the root and handles windows over its own X connection, picking each deed, place and
 * colour of act from one seeded generator. act chooses between filling, creating, moving and
 * unmapping, and around gives it the rectangles. The windows are listed in windows_ with their
 * mapped state until clear destroys them. Public calls end with XSync, so the server has processed
 * them on return.
 */
#include "tests/support/Scribbler.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <stdexcept>

namespace testx {
namespace {

// Multiplying by 257 spreads 8 bits over 16, so 0xFF becomes 0xFFFF and 0x80 becomes 0x8080.
unsigned long PixelFor(Display* d, std::uint32_t rgb) {
    XColor c{};
    c.red = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 257);
    c.green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 257);
    c.blue = static_cast<unsigned short>((rgb & 0xFF) * 257);
    c.flags = DoRed | DoGreen | DoBlue;
    XAllocColor(d, DefaultColormap(d, DefaultScreen(d)), &c);
    return c.pixel;
}

}  // namespace

Scribbler::Scribbler(unsigned seed) : rng_(seed) {
    display_ = XOpenDisplay(nullptr);
    if (!display_) throw std::runtime_error("Scribbler: cannot open the display");
    root_ = DefaultRootWindow(display_);
    XGCValues v{};
    // Over every window, as a client drawing on the screen would.
    v.subwindow_mode = IncludeInferiors;
    gc_ = XCreateGC(display_, root_, GCSubwindowMode, &v);
}

Scribbler::~Scribbler() {
    // Needs the connection still open, so it comes before XCloseDisplay.
    clear();
    XFreeGC(display_, static_cast<GC>(gc_));
    XCloseDisplay(display_);
}

Area Scribbler::around(const Area& near) {
    int sw = DisplayWidth(display_, DefaultScreen(display_)), sh = DisplayHeight(display_, DefaultScreen(display_));
    // A side is 1 up to a third of near's longer side: for 300 by 200, 1 to 100.
    std::uniform_int_distribution<int> size(1, std::max(2, std::max(near.width, near.height) / 3));
    int w = size(rng_), h = size(rng_);
    std::uniform_int_distribution<int> x(near.x - w, near.x + near.width), y(near.y - h, near.y + near.height);
    // Braces fix the order of the two draws, which a replay with the same seed depends on.
    Area r{x(rng_), y(rng_), w, h};
    // At least one column and one row stay on the screen.
    r.x = std::clamp(r.x, -w + 1, sw - 1);
    r.y = std::clamp(r.y, -h + 1, sh - 1);
    return r;
}

void Scribbler::fillRect(const Area& r, std::uint32_t rgb) {
    XSetForeground(display_, static_cast<GC>(gc_), PixelFor(display_, rgb));
    XFillRectangle(display_, root_, static_cast<GC>(gc_), r.x, r.y, static_cast<unsigned>(r.width),
                   static_cast<unsigned>(r.height));
    XSync(display_, False);
}

// The window is created unmapped and not yet recorded; callers add it to windows_ and map it.
unsigned long Scribbler::newWindow(const Area& r, std::uint32_t rgb) {
    XSetWindowAttributes a{};
    a.override_redirect = True;  // no window manager decoration that draws later on its own
    a.background_pixel = PixelFor(display_, rgb);
    return XCreateWindow(display_, root_, r.x, r.y, static_cast<unsigned>(r.width), static_cast<unsigned>(r.height), 0,
                         CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
}

void Scribbler::cover(const Area& r, std::uint32_t rgb) {
    windows_.push_back({newWindow(r, rgb), true});
    XMapRaised(display_, windows_.back().id);
    XSync(display_, False);
}

void Scribbler::act(const Area& near) {
    std::uint32_t colour = std::uniform_int_distribution<std::uint32_t>(0, 0xFFFFFF)(rng_);
    int deed = std::uniform_int_distribution<int>(0, 9)(rng_);
    // Deeds 0 to 4 fill; 7 to 9 need a window and fill when there is none.
    if (deed < 5 || (deed >= 7 && windows_.empty())) {
        fillRect(around(near), colour);
        return;
    }
    if (deed < 7 && windows_.size() < 6) {
        windows_.push_back({newWindow(around(near), colour), true});
        XMapRaised(display_, windows_.back().id);
    } else {
        // There is at least one window here: deeds 5 and 6 come this way only when six exist.
        Win& w = windows_[std::uniform_int_distribution<std::size_t>(0, windows_.size() - 1)(rng_)];
        Area to = around(near);
        if (deed == 7 || !w.mapped) {
            XMoveResizeWindow(display_, w.id, to.x, to.y, static_cast<unsigned>(to.width), static_cast<unsigned>(to.height));
            if (!w.mapped) XMapRaised(display_, w.id);
            w.mapped = true;
        } else {
            XUnmapWindow(display_, w.id);
            w.mapped = false;
        }
    }
    XSync(display_, False);
}

void Scribbler::clear() {
    for (const Win& w : windows_) XDestroyWindow(display_, w.id);
    windows_.clear();
    XSync(display_, False);
}

}  // namespace testx
