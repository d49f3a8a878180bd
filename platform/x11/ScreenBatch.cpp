/*
 * Holds at most one finished batch of inverting rectangles and lines in g_held. Close drops the
 * held batch when the new one matches it; otherwise Flush sends the old one first, so batches
 * reach the server in the order they were closed. Send draws on the root window, with both GCs cut
 * to the batch's clip.
 */
#include "platform/x11/ScreenBatch.h"

#include <algorithm>
#include <optional>

#include "platform/x11/XOwners.h"

namespace screenbatch {
namespace {

std::optional<ScreenBatch> g_held;

// The bands must match in number and order; XRectangle is a plain C struct with no equality of its
// own.
bool SameClip(const std::vector<XRectangle>& a, const std::vector<XRectangle>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const XRectangle& p, const XRectangle& q) {
        return p.x == q.x && p.y == q.y && p.width == q.width && p.height == q.height;
    });
}

Pixmap CheckerStipple() {
    static const xown::PixmapOwner stipple = [] {
        static char bits[] = {0x01, 0x02};  // 2 x 2: (0,0) and (1,1) set
        return xown::PixmapOwner(XCreateBitmapFromData(xconn::Dpy(), xconn::Root(), bits, 2, 2));
    }();
    return stipple.Get();
}

// Both invert what they cover, over every window: a second drawing restores the pixels.
xown::Gc FillGc() {
    XGCValues v{};
    v.function = GXinvert;
    v.subwindow_mode = IncludeInferiors;
    v.fill_style = FillStippled;
    v.stipple = CheckerStipple();
    // The pattern is anchored at the root's corner, not at each rectangle, so overlapping fills
    // agree on which pixels are dotted: (3,5) is inverted, (3,4) is not.
    v.ts_x_origin = 0;
    v.ts_y_origin = 0;
    v.plane_mask = AllPlanes;
    unsigned long mask = GCFunction | GCSubwindowMode | GCFillStyle | GCStipple | GCTileStipXOrigin |
                         GCTileStipYOrigin | GCPlaneMask;
    return xown::Gc(XCreateGC(xconn::Dpy(), xconn::Root(), mask, &v));
}

xown::Gc LineGc() {
    XGCValues l{};
    l.function = GXinvert;
    l.subwindow_mode = IncludeInferiors;
    l.line_width = 0;
    l.cap_style = CapNotLast;  // leaves out the end point, as LineTo does
    l.plane_mask = AllPlanes;
    return xown::Gc(XCreateGC(xconn::Dpy(), xconn::Root(), GCFunction | GCSubwindowMode | GCLineWidth | GCCapStyle | GCPlaneMask, &l));
}

void Send(ScreenBatch& b) {
    Display* dpy = xconn::Dpy();
    xown::Gc fill = FillGc(), line = LineGc();
    // A clipped batch with no bands draws nothing, since an empty clip list shuts off all output.
    // YXBanded requires the bands sorted by y, then x.
    if (b.clipped) {
        XSetClipRectangles(dpy, fill.get(), 0, 0, b.clip.data(), static_cast<int>(b.clip.size()), YXBanded);
        XSetClipRectangles(dpy, line.get(), 0, 0, b.clip.data(), static_cast<int>(b.clip.size()), YXBanded);
    }
    for (const InvertOp& op : b.ops) {
        if (op.line) {
            XDrawLine(dpy, xconn::Root(), line.get(), op.a, op.b, op.c, op.d);
        } else {
            XFillRectangle(dpy, xconn::Root(), fill.get(), op.a, op.b, static_cast<unsigned>(op.c),
                           static_cast<unsigned>(op.d));
        }
    }
    xconn::Flush();
}

}  // namespace

void Close(ScreenBatch batch) {
    // An empty batch leaves the held one waiting, so a later repeat can still cancel it.
    if (batch.ops.empty()) return;
    if (g_held && g_held->ops == batch.ops && g_held->clipped == batch.clipped && SameClip(g_held->clip, batch.clip)) {
        g_held.reset();
        return;
    }
    Flush();
    g_held = std::move(batch);
}

void Flush() {
    if (!g_held) return;
    Send(*g_held);
    g_held.reset();
}

}  // namespace screenbatch
