// The GNOME bed's monitor layouts (scripts/with-xvfb --gnome --monitors 2, --gnome --scale 2):
// the desktop comes up as asked, every monitor shows its part of the pattern in its own
// pixels, and the program's X screen and first capture agree with that layout.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/MagnifierSession.h"
#include "tests/support/WaylandDesktop.h"
#include "tests/support/XSession.h"

namespace {

int Asked(const char* name, int otherwise) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : otherwise;
}

int AskedMonitors() {
    std::istringstream in(std::getenv("ORBISK_TEST_MONITORS") ? std::getenv("ORBISK_TEST_MONITORS") : "");
    int n = 0;
    for (std::string word; in >> word;) ++n;
    return n;
}

}  // namespace

TEST(GnomeBedTest, TheProgramSeesTheMonitorsTheBedMade) {
    testx::XSession x;
    testx::WaylandDesktop desktop;
    ASSERT_TRUE(desktop.isGnome());
    int scale = Asked("ORBISK_TEST_SCALE", 1);
    std::vector<testx::WaylandDesktop::Monitor> monitors = desktop.monitors();
    ASSERT_EQ(static_cast<int>(monitors.size()), AskedMonitors());
    // Side by side in their own pixels, the first at 1280x1024 logical pixels times its scale.
    EXPECT_EQ(monitors[0].x, 0);
    EXPECT_EQ(monitors[0].width, 1280 * scale);
    EXPECT_EQ(monitors[0].height, 1024 * scale);
    EXPECT_EQ(monitors[0].scale, scale);
    int right = 0;
    for (const auto& m : monitors) {
        EXPECT_EQ(m.x, right);
        EXPECT_EQ(m.y, 0);
        right = m.x + m.width;
    }
    // XWayland's screen covers them all, in the same pixels (mutter's physical layout).
    EXPECT_EQ(x.screenWidth(), right);
    EXPECT_EQ(x.screenHeight(), monitors[0].height);
    desktop.showPatternBackground();
    // The first capture is the primary monitor's centre, not the whole screen's.
    testx::MagnifierSession m(x, "[Settings]\nMagnify=1\n");
    m.start();
    std::vector<testx::Area> grabs = m.grabs();
    ASSERT_FALSE(grabs.empty());
    testx::Geometry c = m.clientGeometry();
    EXPECT_EQ(grabs.front(), (testx::Area{monitors[0].width / 2 - c.width / 2, monitors[0].height / 2 - c.height / 2,
                                          c.width, c.height}));
}
