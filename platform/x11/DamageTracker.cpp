#include "platform/x11/DamageTracker.h"

#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <memory>

#include "platform/x11/XConnection.h"

namespace damage {
namespace {

// More rectangles than this are kept as their bounding box: a busy screen elsewhere then costs
// at worst a needless read, never a growing list.
constexpr std::size_t kMaxKept = 64;

// The damage object on the root and the rectangles it reported since the last restart.
class Tracker {
public:
    explicit Tracker(int eventBase) : eventBase_(eventBase) {
        // Delta rectangles: one event for each part of the screen newly drawn on, none for
        // drawing again where the period already saw drawing, so a busy spot costs one event.
        damage_ = XDamageCreate(xconn::Dpy(), xconn::Root(), XDamageReportDeltaRectangles);
    }
    ~Tracker() {
        XDamageDestroy(xconn::Dpy(), damage_);
        DrainEvents();
    }
    Tracker(const Tracker&) = delete;
    Tracker& operator=(const Tracker&) = delete;

    bool Notice(const XEvent& e) {
        if (e.type != eventBase_ + XDamageNotify) return false;
        const XRectangle& a = reinterpret_cast<const XDamageNotifyEvent&>(e).area;
        Keep({a.x, a.y, a.width, a.height});
        return true;
    }

    bool ChangedIn(const PixelRect& area) {
        DrainEvents();
        return std::any_of(kept_.begin(), kept_.end(), [&](const PixelRect& r) { return !IsEmpty(Intersection(r, area)); });
    }

    void Restart() { XDamageSubtract(xconn::Dpy(), damage_, None, None); }

    std::vector<PixelRect> Taken(const PixelRect& area) {
        DrainEvents();
        std::vector<PixelRect> out;
        for (const PixelRect& r : kept_)
            if (PixelRect inside = Intersection(r, area); !IsEmpty(inside)) out.push_back(inside);
        kept_.clear();
        return out;
    }

private:
    void Keep(const PixelRect& r) {
        if (IsEmpty(r)) return;
        if (kept_.size() < kMaxKept) {
            kept_.push_back(r);
            return;
        }
        int x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
        for (const PixelRect& k : kept_) {
            x0 = std::min(x0, k.x), y0 = std::min(y0, k.y);
            x1 = std::max(x1, k.x + k.width), y1 = std::max(y1, k.y + k.height);
        }
        kept_.assign(1, PixelRect{x0, y0, x1 - x0, y1 - y0});
    }

    void DrainEvents() {
        XEvent e;
        while (xconn::NextEvent(eventBase_ + XDamageNotify, &e)) Notice(e);
    }

    int eventBase_;
    Damage damage_ = 0;
    std::vector<PixelRect> kept_;
};

std::unique_ptr<Tracker> g_tracker;
bool g_unavailable = false;

}  // namespace

bool Start() {
    if (g_tracker) return true;
    if (g_unavailable || !xconn::Dpy()) return false;
    int eventBase = 0, errorBase = 0, major = 1, minor = 1;
    Display* dpy = xconn::Dpy();
    if (!XDamageQueryExtension(dpy, &eventBase, &errorBase) || !XDamageQueryVersion(dpy, &major, &minor)) {
        g_unavailable = true;
        return false;
    }
    int damageEvents = eventBase;
    // DAMAGE needs XFixes on the server; its version is asked once, as the extension wants.
    if (!XFixesQueryExtension(dpy, &eventBase, &errorBase)) {
        g_unavailable = true;
        return false;
    }
    int fixesMajor = 2, fixesMinor = 0;
    XFixesQueryVersion(dpy, &fixesMajor, &fixesMinor);
    g_tracker = std::make_unique<Tracker>(damageEvents);
    return true;
}

bool ChangedIn(const PixelRect& area) { return !g_tracker || g_tracker->ChangedIn(area); }

bool Notice(const _XEvent& e) { return g_tracker && g_tracker->Notice(e); }

void Restart() {
    if (g_tracker) g_tracker->Restart();
}

std::vector<PixelRect> Taken(const PixelRect& area) {
    if (!g_tracker) return {area};
    return g_tracker->Taken(area);
}

void Stop() { g_tracker.reset(); }

}  // namespace damage
