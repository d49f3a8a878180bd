/*
 * Draws a patterned window and scrolls it. The constructor uploads the pattern once to a pixmap on
 * the server, so each Step sends just a copy request and no pixels. The window stays unpainted
 * until the first Step.
 */
#include "bench/LiveContent.h"

#include <X11/Xutil.h>

#include <cstdint>
#include <cstdlib>

LiveContent::LiveContent(Display* dpy, int w, int h) : dpy_(dpy), w_(w), h_(h) {
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixmap = None;
    Window root = DefaultRootWindow(dpy);
    win_ = XCreateWindow(dpy, root, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), 0, CopyFromParent,
                         InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixmap, &a);
    gc_ = XCreateGC(dpy, win_, 0, nullptr);
    int pw = w + kTile, ph = h + kTile, depth = DefaultDepth(dpy, DefaultScreen(dpy));
    pattern_ = XCreatePixmap(dpy, root, static_cast<unsigned>(pw), static_cast<unsigned>(ph), static_cast<unsigned>(depth));
    // Every pixel its own colour, repeating with the tile so that the scroll wraps unseen.
    char* data = static_cast<char*>(std::malloc(static_cast<std::size_t>(pw) * 4));
    XImage* row = XCreateImage(dpy, DefaultVisual(dpy, DefaultScreen(dpy)), static_cast<unsigned>(depth), ZPixmap, 0,
                               data, static_cast<unsigned>(pw), 1, 32, 0);
    // One row image serves every line, since XPutImage copies it into the request. For tx 10 and
    // ty 20 the colour is red 130, green 30, blue 200.
    for (int y = 0; y < ph; ++y) {
        for (int x = 0; x < pw; ++x) {
            auto tx = static_cast<std::uint32_t>(x % kTile), ty = static_cast<std::uint32_t>(y % kTile);
            XPutPixel(row, x, 0, ((tx * 7 + ty * 3) & 0xFF) << 16 | ((tx ^ ty) & 0xFF) << 8 | ((tx * ty) & 0xFF));
        }
        XPutImage(dpy, pattern_, gc_, row, 0, 0, 0, y, static_cast<unsigned>(pw), 1);
    }
    // Frees the malloc'd row data too.
    XDestroyImage(row);
    XMapRaised(dpy, win_);
    XSync(dpy, False);
}

LiveContent::~LiveContent() {
    XFreePixmap(dpy_, pattern_);
    XFreeGC(dpy_, gc_);
    XDestroyWindow(dpy_, win_);
    XSync(dpy_, False);
}

void LiveContent::Step() {
    ++step_;
    // Offsets run 0, 5, up to 255, then 4, visiting all 256 before repeating. The pattern's extra
    // kTile on each side keeps the copy inside it.
    int o = (step_ * 5) % kTile;
    XCopyArea(dpy_, pattern_, win_, gc_, o, o, static_cast<unsigned>(w_), static_cast<unsigned>(h_), 0, 0);
    XFlush(dpy_);
}
