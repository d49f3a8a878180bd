// The floor a frame is measured against: a plain override-redirect window of a connection of
// its own, filled from the screen through shared memory with nothing else done. Include this
// only in .cpp files, after any Qt header.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include "imaging/CaptureGeometry.h"

class FloorWindow {
public:
    // A w x h window at `x, y` on the root; a factor above 1 also keeps an image for the part
    // of the area a zoom at that factor shows.
    FloorWindow(Display* dpy, int x, int y, int w, int h, int factor);
    ~FloorWindow();
    FloorWindow(const FloorWindow&) = delete;
    FloorWindow& operator=(const FloorWindow&) = delete;

    bool Ready() const;

    // The whole area read and put unscaled.
    void Transfer(const geometry::Rect& area);
    // Only the part shown read, enlarged here by the factor, and put: what a frame must cost.
    void TransferShown(const geometry::Rect& area);

private:
    struct Shared {
        XImage* image = nullptr;
        XShmSegmentInfo segment{};
        bool attached = false;
    };
    void Make(Shared* s, int w, int h);
    void Free(Shared* s);
    bool WaitUnobscured();

    Display* dpy_;
    int w_, h_, factor_;
    Window win_ = 0;
    GC gc_ = nullptr;
    Shared whole_, part_;
    bool visible_ = false;
};
