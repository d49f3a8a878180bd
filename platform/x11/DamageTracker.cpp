#include "platform/x11/DamageTracker.h"

#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/x11/BackendState.h"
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
        if (outside_) XFixesDestroyRegion(xconn::Dpy(), outside_);
        DrainEvents();
    }
    Tracker(const Tracker&) = delete;
    Tracker& operator=(const Tracker&) = delete;

    bool Notice(const XEvent& e) {
        if (e.type != eventBase_ + XDamageNotify) return false;
        const XRectangle& a = reinterpret_cast<const XDamageNotifyEvent&>(e).area;
        Keep({{a.x, a.y, a.width, a.height}, e.xany.serial});
        return true;
    }

    bool ChangedIn(const PixelRect& area) {
        DrainEvents();
        return std::any_of(kept_.begin(), kept_.end(), [&](const Drawn& d) { return !IsEmpty(Intersection(d.area, area)); });
    }

    void Restart() {
        Display* dpy = xconn::Dpy();
        const PixelRect screen{0, 0, xconn::ScreenWidth(), xconn::ScreenHeight()};
        const PixelRect window = Intersection(window_, screen);
        // A window put into since the last restart is likely put into again before the next.
        const bool spare = std::exchange(putSince_, false) && !IsEmpty(window);
        if (outside_ && !(spare && window == spared_ && screen == screen_)) {
            XFixesDestroyRegion(dpy, outside_);
            outside_ = 0;
        }
        if (spare && !outside_) {
            outside_ = Outside(window, screen);
            spared_ = window;
            screen_ = screen;
        }
        restartSerial_ = NextRequest(dpy);
        // The damage left inside the window keeps drawing there from being reported as it comes;
        // the server reports what a subtraction leaves at once instead, so the window's area is
        // taken as changed by this copy and, as a report after the restart, by the next one:
        // what is drawn there until the next restart is read, spared or not. Not put into for a
        // tick, the window is not spared, and a still window costs no read.
        XDamageSubtract(dpy, damage_, outside_ ? outside_ : None, None);
    }

    void OwnPut(const PixelRect& onRoot) {
        window_ = onRoot;
        putSince_ = true;
    }

    std::vector<PixelRect> Taken(const PixelRect& area) {
        DrainEvents();
        std::vector<PixelRect> out;
        for (const Drawn& d : kept_)
            if (PixelRect inside = Intersection(d.area, area); !IsEmpty(inside)) out.push_back(inside);
        // Nothing holds the server while a copy reads: what was drawn after the restart may
        // have landed after the read, and drawing there again would not be reported. It is
        // read again by the next copy.
        std::erase_if(kept_, [&](const Drawn& d) { return d.serial < restartSerial_; });
        return out;
    }

private:
    // An event's serial is the last of our requests the server had handled when it was sent.
    struct Drawn {
        PixelRect area;
        unsigned long serial;
    };

    void Keep(const Drawn& d) {
        if (IsEmpty(d.area)) return;
        if (kept_.size() < kMaxKept) {
            kept_.push_back(d);
            return;
        }
        int x0 = d.area.x, y0 = d.area.y, x1 = d.area.x + d.area.width, y1 = d.area.y + d.area.height;
        unsigned long serial = d.serial;
        for (const Drawn& k : kept_) {
            x0 = std::min(x0, k.area.x), y0 = std::min(y0, k.area.y);
            x1 = std::max(x1, k.area.x + k.area.width), y1 = std::max(y1, k.area.y + k.area.height);
            serial = std::max(serial, k.serial);
        }
        kept_.assign(1, Drawn{{x0, y0, x1 - x0, y1 - y0}, serial});
    }

    // The screen but r, as a region on the server: above, below, left and right of it.
    static XserverRegion Outside(const PixelRect& r, const PixelRect& screen) {
        const int w = screen.width, h = screen.height, bottom = r.y + r.height, right = r.x + r.width;
        std::vector<XRectangle> bands;
        auto add = [&](int x, int y, int bw, int bh) {
            if (bw > 0 && bh > 0)
                bands.push_back({static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(bw),
                                 static_cast<unsigned short>(bh)});
        };
        add(0, 0, w, r.y);
        add(0, bottom, w, h - bottom);
        add(0, r.y, r.x, r.height);
        add(right, r.y, w - right, r.height);
        return XFixesCreateRegion(xconn::Dpy(), bands.data(), static_cast<int>(bands.size()));
    }

    void DrainEvents() {
        XEvent e;
        while (xconn::NextEvent(eventBase_ + XDamageNotify, &e)) Notice(e);
    }

    int eventBase_;
    Damage damage_ = 0;
    unsigned long restartSerial_ = 0;
    std::vector<Drawn> kept_;
    // The program's window, as last put into; whether it was since the last restart.
    PixelRect window_{};
    bool putSince_ = false;
    PixelRect spared_{}, screen_{};  // the window, on the screen, and the screen outside_ was made for
    XserverRegion outside_ = 0;      // the screen but spared_
};

}  // namespace

struct Following {
    std::unique_ptr<Tracker> tracker;
    bool unavailable = false;  // the server has no DAMAGE or no XFixes
};

namespace {

Following& F() { return x11backend::Part(&x11backend::State::damage); }
std::unique_ptr<Tracker>& T() { return F().tracker; }

}  // namespace

bool Start() {
    if (T()) return true;
    if (F().unavailable || !xconn::Dpy()) return false;
    int eventBase = 0, errorBase = 0, major = 1, minor = 1;
    Display* dpy = xconn::Dpy();
    if (!XDamageQueryExtension(dpy, &eventBase, &errorBase) || !XDamageQueryVersion(dpy, &major, &minor)) {
        F().unavailable = true;
        return false;
    }
    int damageEvents = eventBase;
    // DAMAGE needs XFixes on the server; its version is asked once, as the extension wants.
    if (!XFixesQueryExtension(dpy, &eventBase, &errorBase)) {
        F().unavailable = true;
        return false;
    }
    int fixesMajor = 2, fixesMinor = 0;
    XFixesQueryVersion(dpy, &fixesMajor, &fixesMinor);
    T() = std::make_unique<Tracker>(damageEvents);
    return true;
}

bool Active() { return T() != nullptr; }

bool ChangedIn(const PixelRect& area) { return !T() || T()->ChangedIn(area); }

bool Notice(const _XEvent& e) { return T() && T()->Notice(e); }

void Restart() {
    if (T()) T()->Restart();
}

std::vector<PixelRect> Taken(const PixelRect& area) {
    if (!T()) return {area};
    return T()->Taken(area);
}

void OwnPut(const PixelRect& onRoot) {
    if (T()) T()->OwnPut(onRoot);
}

void Stop() { T().reset(); }

}  // namespace damage

void x11backend::Free(damage::Following* part) { delete part; }
