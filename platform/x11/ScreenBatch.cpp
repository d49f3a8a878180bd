#include "platform/x11/ScreenBatch.h"

#include <algorithm>
#include <optional>

namespace screenbatch {
namespace {

std::optional<ScreenBatch> g_held;

bool SameClip(const std::vector<XRectangle>& a, const std::vector<XRectangle>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const XRectangle& p, const XRectangle& q) {
        return p.x == q.x && p.y == q.y && p.width == q.width && p.height == q.height;
    });
}

void FreeGcs(ScreenBatch& b) {
    if (b.fill) XFreeGC(xconn::Dpy(), b.fill);
    if (b.line) XFreeGC(xconn::Dpy(), b.line);
    b.fill = b.line = nullptr;
}

void Send(ScreenBatch& b) {
    Display* dpy = xconn::Dpy();
    for (const InvertOp& op : b.ops) {
        if (op.line) {
            XDrawLine(dpy, xconn::Root(), b.line, op.a, op.b, op.c, op.d);
        } else {
            XFillRectangle(dpy, xconn::Root(), b.fill, op.a, op.b, static_cast<unsigned>(op.c),
                           static_cast<unsigned>(op.d));
        }
    }
    FreeGcs(b);
    XFlush(dpy);
}

}  // namespace

void Close(ScreenBatch batch) {
    if (batch.ops.empty()) {
        FreeGcs(batch);
        return;
    }
    if (g_held && g_held->ops == batch.ops && g_held->clipped == batch.clipped && SameClip(g_held->clip, batch.clip)) {
        FreeGcs(*g_held);
        FreeGcs(batch);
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
