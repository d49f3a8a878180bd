#include "platform/x11/RepaintUnder.h"

#include <X11/extensions/shape.h>

#include <memory>

#include "platform/Trace.h"
#include "platform/x11/XConnection.h"

namespace {

struct RegionDeleter {
    void operator()(_XRegion* r) const { XDestroyRegion(r); }
};
using RegionPtr = std::unique_ptr<_XRegion, RegionDeleter>;

// Owns the repair window from creation to destruction.
class RepairWindow {
public:
    explicit RepairWindow(const XRectangle& box) {
        Display* dpy = xconn::Dpy();
        XSetWindowAttributes a{};
        a.background_pixmap = None;
        a.override_redirect = True;
        a.save_under = False;
        a.backing_store = NotUseful;
        m_window = XCreateWindow(dpy, xconn::Root(), box.x, box.y, box.width, box.height, 0, CopyFromParent,
                                 InputOutput, CopyFromParent, CWBackPixmap | CWOverrideRedirect | CWSaveUnder | CWBackingStore,
                                 &a);
    }
    ~RepairWindow() {
        if (m_window) XDestroyWindow(xconn::Dpy(), m_window);
    }
    RepairWindow(const RepairWindow&) = delete;
    RepairWindow& operator=(const RepairWindow&) = delete;
    Window id() const { return m_window; }

private:
    Window m_window = 0;
};

bool HasShape() {
    int event = 0, error = 0;
    return XShapeQueryExtension(xconn::Dpy(), &event, &error) != 0;
}

}  // namespace

void RepaintUnder(const std::vector<PixelRect>& areas) {
    Display* dpy = xconn::Dpy();
    if (!dpy || areas.empty()) return;
    // Only what is on the screen: the server refuses windows beyond the 16-bit coordinate range.
    const PixelRect screen{0, 0, xconn::ScreenWidth(), xconn::ScreenHeight()};
    RegionPtr area(XCreateRegion());
    std::vector<XRectangle> rects;
    for (const PixelRect& a : areas) {
        PixelRect r = Intersection(a, screen);
        if (IsEmpty(r)) continue;
        XRectangle x{static_cast<short>(r.x), static_cast<short>(r.y), static_cast<unsigned short>(r.width),
                     static_cast<unsigned short>(r.height)};
        XUnionRectWithRegion(&x, area.get(), area.get());
        rects.push_back(x);
    }
    if (XEmptyRegion(area.get())) return;
    XRectangle box{};
    XClipBox(area.get(), &box);
    trace::Event("repair", {box.x, box.y, box.width, box.height});
    {
        RepairWindow cover(box);
        if (!cover.id()) return;
        if (HasShape()) {
            // Shaped to the areas, so only the pixels they hold are repainted.
            XOffsetRegion(area.get(), -box.x, -box.y);
            XShapeCombineRegion(dpy, cover.id(), ShapeBounding, 0, 0, area.get(), ShapeSet);
        }
        XMapRaised(dpy, cover.id());
        XUnmapWindow(dpy, cover.id());
    }
    // Clearing touches only the root's own pixels, never a window over it.
    for (const XRectangle& r : rects) XClearArea(dpy, xconn::Root(), r.x, r.y, r.width, r.height, False);
    XSync(dpy, False);
}
