#include "platform/x11/RootCopy.h"

#include <algorithm>

#include "platform/x11/BackendState.h"

namespace rootcopy {

// One pixmap for all root reads, grown to the largest asked for: each read is then a CopyArea
// and the GetImage, which stays the last request sent, as the replied bookkeeping expects.
class Scratch {
public:
    Scratch() = default;
    ~Scratch() { Drop(); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    bool Fit(int w, int h) {
        Display* dpy = xconn::Dpy();
        if (!dpy) return false;
        if (dpy_ == dpy && w <= width_ && h <= height_) return true;
        int width = std::max(w, dpy_ == dpy ? width_ : 0), height = std::max(h, dpy_ == dpy ? height_ : 0);
        Drop();
        dpy_ = dpy;
        pixmap_ = XCreatePixmap(dpy, xconn::Root(), static_cast<unsigned>(width), static_cast<unsigned>(height),
                                static_cast<unsigned>(xconn::RootDepth()));
        // The windows' pixels too, where they cover the root; and no NoExpose event for each copy.
        XGCValues values{};
        values.subwindow_mode = IncludeInferiors;
        values.graphics_exposures = False;
        gc_ = XCreateGC(dpy, pixmap_, GCSubwindowMode | GCGraphicsExposures, &values);
        width_ = width;
        height_ = height;
        return gc_ != nullptr;
    }

    Pixmap pixmap() const { return pixmap_; }
    GC gc() const { return gc_; }

private:
    // Those of a connection that died went with it: only the live one's are freed.
    void Drop() {
        if (dpy_ && dpy_ == xconn::Dpy()) {
            if (gc_) XFreeGC(dpy_, gc_);
            if (pixmap_) XFreePixmap(dpy_, pixmap_);
        }
        dpy_ = nullptr;
        pixmap_ = 0;
        gc_ = nullptr;
        width_ = height_ = 0;
    }

    Display* dpy_ = nullptr;
    Pixmap pixmap_ = 0;
    GC gc_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

namespace {

Scratch& TheScratch() { return x11backend::Part(&x11backend::State::rootCopy); }

}  // namespace

Source Copy(const PixelRect& r) {
    Scratch& scratch = TheScratch();
    if (IsEmpty(r) || !xconn::OnScreen(r) || !scratch.Fit(r.width, r.height)) return {xconn::Root(), r.x, r.y};
    XCopyArea(xconn::Dpy(), xconn::Root(), scratch.pixmap(), scratch.gc(), r.x, r.y, static_cast<unsigned>(r.width),
              static_cast<unsigned>(r.height), 0, 0);
    return {scratch.pixmap(), 0, 0};
}

XImage* GetImage(int x, int y, int w, int h) {
    Display* dpy = xconn::Dpy();
    if (!dpy) return nullptr;
    Source s = Copy({x, y, w, h});
    return XGetImage(dpy, s.drawable, s.x, s.y, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
}

}  // namespace rootcopy

void x11backend::Free(rootcopy::Scratch* part) { delete part; }
