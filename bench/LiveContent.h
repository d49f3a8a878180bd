// A window whose whole content changes while the magnifier follows over it, as a video or a
// scrolling page does: a detailed, colourful pattern copied into it scrolled diagonally, one
// XCopyArea a step. Include this only in .cpp files, after any Qt header.
#pragma once

#include <X11/Xlib.h>

class LiveContent {
public:
    // A w x h window at the root's top-left, above everything, on a connection of the caller's.
    LiveContent(Display* dpy, int w, int h);
    ~LiveContent();
    LiveContent(const LiveContent&) = delete;
    LiveContent& operator=(const LiveContent&) = delete;

    // The next picture, sent.
    void Step();

private:
    static constexpr int kTile = 256;  // the scroll repeats after this many pixels
    Display* dpy_;
    int w_, h_;
    Window win_ = 0;
    Pixmap pattern_ = 0;  // (w + kTile) x (h + kTile)
    GC gc_ = nullptr;
    int step_ = 0;
};
