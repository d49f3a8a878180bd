// Two or more monitors on one X screen (scripts/test-matrix runs this on such a bed): the
// program starts on the primary one and can still magnify every one.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "tests/support/MagnifierSession.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/XSession.h"

using testx::Area;
using testx::Geometry;
using testx::MagnifierSession;

namespace {

class MonitorsTest : public testx::ScreenTest {};

struct Monitors {
    Area primary;
    std::vector<Area> all;
};

// Read on a connection of the test's own, as the server describes them.
Monitors ReadMonitors() {
    Monitors result;
    std::unique_ptr<Display, decltype(&XCloseDisplay)> dpy(XOpenDisplay(nullptr), &XCloseDisplay);
    if (!dpy) return result;
    int count = 0;
    std::unique_ptr<XRRMonitorInfo, decltype(&XRRFreeMonitors)> info(
        XRRGetMonitors(dpy.get(), DefaultRootWindow(dpy.get()), True, &count), &XRRFreeMonitors);
    for (int i = 0; info && i < count; ++i) {
        const XRRMonitorInfo& m = info.get()[i];
        Area a{m.x, m.y, m.width, m.height};
        result.all.push_back(a);
        if (m.primary || i == 0) result.primary = a;
    }
    return result;
}

Area Intersection(const Area& a, const Geometry& g) {
    int left = std::max(a.x, g.x), top = std::max(a.y, g.y);
    int right = std::min(a.x + a.width, g.x + g.width), bottom = std::min(a.y + a.height, g.y + g.height);
    return {left, top, right - left, bottom - top};
}

Area CentreOf(const Area& a) { return {a.x + a.width / 2, a.y + a.height / 2, 0, 0}; }

TEST_F(MonitorsTest, TheProgramStartsOnThePrimaryMonitorAndMagnifiesEveryOne) {
    Monitors monitors = ReadMonitors();
    ASSERT_GE(monitors.all.size(), 2u) << "this bed has several monitors";
    MagnifierSession m(X());
    m.start();

    // The first capture is centred on the primary monitor's centre, not on the screen's.
    std::vector<Area> grabs = m.grabs();
    ASSERT_FALSE(grabs.empty());
    Area focus = CentreOf(monitors.primary);
    EXPECT_EQ(grabs.front().x + grabs.front().width / 2, focus.x);
    EXPECT_EQ(grabs.front().y + grabs.front().height / 2, focus.y);

    // The whole frame sits centred on the primary monitor's part of the work area.
    Area work = Intersection(monitors.primary, X().workArea());
    EXPECT_TRUE(X().waitUntil([&] {
        Geometry f = X().frameGeometry(m.top());
        return std::abs(f.x - (work.x + (work.width - f.width) / 2)) <= 1 &&
               std::abs(f.y - (work.y + (work.height - f.height) / 2)) <= 1;
    }, std::chrono::seconds(3)));

    // A drag reaches the centre of every monitor, and the capture is taken there.
    Geometry c = m.clientGeometry();
    X().movePointer(c.x + c.width / 2, c.y + c.height / 2);
    X().buttonDown();
    for (const Area& monitor : monitors.all) {
        Area at = CentreOf(monitor);
        X().movePointer(at.x, at.y);
        ASSERT_TRUE(m.sync());
        std::vector<Area> now = m.grabs();
        ASSERT_FALSE(now.empty());
        EXPECT_EQ(now.back().x + now.back().width / 2, at.x);
        EXPECT_EQ(now.back().y + now.back().height / 2, at.y);
    }
    X().buttonUp();
    ASSERT_TRUE(m.sync());
}

}  // namespace
