/*
 * Reports where the monitors and the usable desktop lie in root coordinates, asking the server
 * anew on each call. Without a connection the areas come back empty; where RandR or the root's
 * properties give nothing usable, the whole screen stands in. PrimaryWorkArea combines the other
 * two answers by intersecting them.
 */
#include "platform/seam/Monitors.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/x11/XConnection.h"
#include "platform/x11/XOwners.h"

namespace monitors {
namespace {


Area WholeScreen() { return {0, 0, xconn::ScreenWidth(), xconn::ScreenHeight()}; }

// The first `count` longs of a format-32 root property; empty when it is missing or short.
std::vector<long> RootLongs(Display* dpy, const char* name, Atom type, long count) {
    Atom actual = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* raw = nullptr;
    if (XGetWindowProperty(dpy, xconn::Root(), XInternAtom(dpy, name, False), 0, count, False, type, &actual, &format,
                           &n, &after, &raw) != Success)
        return {};
    xown::Data<unsigned char> data(raw);
    if (!data || format != 32) return {};
    // Xlib hands over format-32 items as longs, even where a long has 64 bits.
    auto* v = reinterpret_cast<const long*>(data.get());
    return {v, v + n};
}

}  // namespace

std::vector<Area> All() {
    Display* dpy = xconn::Dpy();
    if (!dpy) return {};
    int event = 0, error = 0, major = 0, minor = 0;
    // Monitors came with RandR 1.5; older servers have outputs only, which Xvfb lacks anyway.
    if (!XRRQueryExtension(dpy, &event, &error) || !XRRQueryVersion(dpy, &major, &minor) ||
        major * 100 + minor < 105)
        return {WholeScreen()};
    int count = 0;
    std::unique_ptr<XRRMonitorInfo, decltype(&XRRFreeMonitors)> monitors(
        XRRGetMonitors(dpy, xconn::Root(), True, &count), &XRRFreeMonitors);
    std::vector<Area> out;
    // A null list skips the loop, leaving `out` empty for the fallback below.
    for (int i = 0; monitors && i < count; ++i) {
        const XRRMonitorInfo& m = monitors.get()[i];
        if (m.width > 0 && m.height > 0) out.push_back({m.x, m.y, m.width, m.height});
    }
    if (out.empty()) out.push_back(WholeScreen());
    return out;
}

Area Primary() {
    Display* dpy = xconn::Dpy();
    if (!dpy) return {};
    // Version 1.5 gives 1 * 100 + 5 = 105 and passes; 1.4 gives 104 and falls back to the whole
    // screen.
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(dpy, &event, &error) || !XRRQueryVersion(dpy, &major, &minor) ||
        major * 100 + minor < 105)
        return WholeScreen();
    int count = 0;
    std::unique_ptr<XRRMonitorInfo, decltype(&XRRFreeMonitors)> monitors(
        XRRGetMonitors(dpy, xconn::Root(), True, &count), &XRRFreeMonitors);
    if (!monitors || count <= 0) return WholeScreen();
    // The first monitor stands in when none is marked primary.
    const XRRMonitorInfo* chosen = &monitors.get()[0];
    for (int i = 0; i < count; ++i)
        if (monitors.get()[i].primary) chosen = &monitors.get()[i];
    if (chosen->width <= 0 || chosen->height <= 0) return WholeScreen();
    return {chosen->x, chosen->y, chosen->width, chosen->height};
}

Area WorkArea() {
    Display* dpy = xconn::Dpy();
    if (!dpy) return {};
    std::vector<long> desktop = RootLongs(dpy, "_NET_CURRENT_DESKTOP", XA_CARDINAL, 1);
    long index = desktop.empty() ? 0 : desktop.front();
    // The property holds x, y, width and height for one desktop after another. For index 2, 12
    // longs are asked for and the last four, from position 8, are used.
    std::vector<long> areas = RootLongs(dpy, "_NET_WORKAREA", XA_CARDINAL, 4 * (index + 1));
    // The negative test comes first, so the cast never sees a negative size.
    if (index < 0 || areas.size() < static_cast<std::size_t>(4 * (index + 1))) return WholeScreen();
    const long* a = &areas[static_cast<std::size_t>(4 * index)];
    if (a[2] <= 0 || a[3] <= 0) return WholeScreen();
    return {static_cast<int>(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2]), static_cast<int>(a[3])};
}

// A primary of 1920x1080 at (0, 0) and a work area of 3840x1050 at (0, 30) give 1920x1050 at (0,
// 30).
Area PrimaryWorkArea() {
    Area p = Primary(), w = WorkArea();
    int left = std::max(p.x, w.x), top = std::max(p.y, w.y);
    int right = std::min(p.x + p.width, w.x + w.width), bottom = std::min(p.y + p.height, w.y + w.height);
    // With no overlap the primary monitor is returned whole, so callers don't get a negative size.
    if (right <= left || bottom <= top) return p;
    return {left, top, right - left, bottom - top};
}

}  // namespace monitors
