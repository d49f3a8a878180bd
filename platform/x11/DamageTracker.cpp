#include "platform/x11/DamageTracker.h"

#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>

#include <memory>

#include "platform/x11/XConnection.h"

namespace damage {
namespace {

// The damage object on the root and two server regions: what was taken, and the area it is
// cut to before it crosses, so only rectangles inside the area come back.
class Tracker {
public:
    explicit Tracker(int eventBase) : eventBase_(eventBase) {
        Display* dpy = xconn::Dpy();
        // Non-empty: one event when the first change arrives after a Take, none after, so an
        // idle screen costs no events and no region fetch.
        damage_ = XDamageCreate(dpy, xconn::Root(), XDamageReportNonEmpty);
        taken_ = XFixesCreateRegion(dpy, nullptr, 0);
        clip_ = XFixesCreateRegion(dpy, nullptr, 0);
    }
    ~Tracker() {
        Display* dpy = xconn::Dpy();
        XDamageDestroy(dpy, damage_);
        XFixesDestroyRegion(dpy, taken_);
        XFixesDestroyRegion(dpy, clip_);
        DrainEvents();
    }
    Tracker(const Tracker&) = delete;
    Tracker& operator=(const Tracker&) = delete;

    bool Notice(const XEvent& e) {
        if (e.type != eventBase_ + XDamageNotify) return false;
        changed_ = true;
        return true;
    }

    bool Changed() {
        changed_ = DrainEvents() || changed_;
        return changed_;
    }

    std::vector<PixelRect> Take(const PixelRect& area) {
        Display* dpy = xconn::Dpy();
        XDamageSubtract(dpy, damage_, None, taken_);
        XRectangle a{static_cast<short>(area.x), static_cast<short>(area.y), static_cast<unsigned short>(area.width),
                     static_cast<unsigned short>(area.height)};
        XFixesSetRegion(dpy, clip_, &a, 1);
        XFixesIntersectRegion(dpy, taken_, taken_, clip_);
        int n = 0;
        XRectangle* rects = XFixesFetchRegion(dpy, taken_, &n);
        xconn::NoteReply();
        std::vector<PixelRect> out;
        out.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) out.push_back({rects[i].x, rects[i].y, rects[i].width, rects[i].height});
        if (rects) XFree(rects);
        // The events that came before the answer tell of damage it took.
        DrainEvents();
        changed_ = false;
        return out;
    }

private:
    // True when a change was reported since the last drain.
    bool DrainEvents() {
        bool any = false;
        XEvent e;
        while (xconn::NextEvent(eventBase_ + XDamageNotify, &e)) any = true;
        return any;
    }

    int eventBase_;
    bool changed_ = false;  // an event drained but its damage not yet taken
    Damage damage_ = 0;
    XserverRegion taken_ = 0;
    XserverRegion clip_ = 0;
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
    if (!XFixesQueryExtension(dpy, &eventBase, &errorBase)) {
        g_unavailable = true;
        return false;
    }
    int fixesMajor = 2, fixesMinor = 0;
    XFixesQueryVersion(dpy, &fixesMajor, &fixesMinor);
    g_tracker = std::make_unique<Tracker>(damageEvents);
    return true;
}

bool Active() { return g_tracker != nullptr; }

bool Changed() { return !g_tracker || g_tracker->Changed(); }

bool Notice(const _XEvent& e) { return g_tracker && g_tracker->Notice(e); }

std::vector<PixelRect> Take(const PixelRect& area) {
    if (!g_tracker) return {area};
    return g_tracker->Take(area);
}

void Stop() { g_tracker.reset(); }

}  // namespace damage
