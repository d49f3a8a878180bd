// The repair maps and unmaps an override-redirect window with background None, shaped to the
// noted areas: mapping it paints nothing, unmapping it makes the server send Expose to every
// window beneath and paint the root's background there. The root is cleared as well, in case
// its background was set after the exposure reached it.
#include "platform/seam/FrameRepair.h"

#include <X11/extensions/shape.h>

#include <memory>
#include <vector>

#include "platform/Trace.h"
#include "platform/x11/ScreenBatch.h"
#include "platform/x11/XConnection.h"

namespace framerepair {
namespace {

struct RegionDeleter {
    void operator()(_XRegion* r) const { XDestroyRegion(r); }
};
using RegionPtr = std::unique_ptr<_XRegion, RegionDeleter>;

RegionPtr g_noted;
std::vector<XRectangle> g_rects;  // the same areas, for clearing the root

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
    static const bool has = [] {
        int event = 0, error = 0;
        return XShapeQueryExtension(xconn::Dpy(), &event, &error) != 0;
    }();
    return has;
}

// Only what is on the screen: the server refuses windows beyond the 16-bit coordinate range.
RegionPtr OnScreen(_XRegion* noted) {
    RegionPtr screen(XCreateRegion());
    XRectangle all{0, 0, static_cast<unsigned short>(xconn::ScreenWidth()),
                   static_cast<unsigned short>(xconn::ScreenHeight())};
    XUnionRectWithRegion(&all, screen.get(), screen.get());
    XIntersectRegion(noted, screen.get(), screen.get());
    return screen;
}

}  // namespace

void Begin() {
    g_noted.reset(XCreateRegion());
    g_rects.clear();
}

void Note(int x, int y, int width, int height) {
    if (!g_noted || width <= 0 || height <= 0) return;
    XRectangle r{static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(width),
                 static_cast<unsigned short>(height)};
    XUnionRectWithRegion(&r, g_noted.get(), g_noted.get());
    // A drag that stays put draws the same figure again and again.
    for (const XRectangle& o : g_rects)
        if (o.x == r.x && o.y == r.y && o.width == r.width && o.height == r.height) return;
    g_rects.push_back(r);
}

void Repair() {
    // The last erase, if it is still held, goes before anything repaints under it.
    screenbatch::Flush();
    RegionPtr noted = std::move(g_noted);
    std::vector<XRectangle> rects = std::move(g_rects);
    g_rects.clear();
    Display* dpy = xconn::Dpy();
    if (!noted || !dpy) return;
    RegionPtr area = OnScreen(noted.get());
    if (XEmptyRegion(area.get())) return;
    XRectangle box{};
    XClipBox(area.get(), &box);
    trace::Event("repair", {box.x, box.y, box.width, box.height});
    {
        RepairWindow cover(box);
        if (!cover.id()) return;
        if (HasShape()) {
            // Shaped to the outlines, so only the pixels the frames touched are repainted.
            XOffsetRegion(area.get(), -box.x, -box.y);
            XShapeCombineRegion(dpy, cover.id(), ShapeBounding, 0, 0, area.get(), ShapeSet);
            XOffsetRegion(area.get(), box.x, box.y);
        }
        XMapRaised(dpy, cover.id());
        XUnmapWindow(dpy, cover.id());
    }
    // Clearing touches only the root's own pixels, never a window over it.
    for (const XRectangle& r : rects) XClearArea(dpy, xconn::Root(), r.x, r.y, r.width, r.height, False);
    XSync(dpy, False);
}

}  // namespace framerepair
