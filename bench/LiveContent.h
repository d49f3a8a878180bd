// A window whose whole content changes while the magnifier follows over it, as a video or a
// scrolling page does: a detailed, colourful pattern copied into it scrolled diagonally, one
// XCopyArea a step. Include this only in .cpp files, after any Qt header.
#pragma once

#include <X11/Xlib.h>

#include <cmath>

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

// The pointer's slow loop beside the live window, a step every 20 ms: x = 170 + 65(1 + sin(2 pi i/150)),
// y = 130 + 285(1 + sin(2 pi i/233)); the two periods differ, so the loop does not repeat soon.
struct LivePoint {
    int x, y;
};
inline LivePoint LivePath(long i) {
    constexpr double kTau = 6.283185307179586;
    return {170 + static_cast<int>(65 * (1 + std::sin(kTau * static_cast<double>(i) / 150))),
            130 + static_cast<int>(285 * (1 + std::sin(kTau * static_cast<double>(i) / 233)))};
}
