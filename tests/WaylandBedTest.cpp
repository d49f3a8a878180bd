// The Wayland beds' monitor layouts (scripts/with-xvfb --gnome or --wayland, with --monitors 2
// or --scale 2): the desktop comes up as asked, and the program's X screen and first capture
// agree with that layout.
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

// The monitors the bed was asked for: mutter's connectors or sway's outputs.
int AskedMonitors() {
    const char* names = std::getenv("ORBISK_TEST_MONITORS");
    if (!names) names = std::getenv("ORBISK_TEST_OUTPUTS");
    std::istringstream in(names ? names : "");
    int n = 0;
    for (std::string word; in >> word;) ++n;
    return n;
}

}  // namespace

TEST(WaylandBedTest, TheProgramSeesTheMonitorsTheBedMade) {
    testx::XSession x;
    testx::WaylandDesktop desktop;
    int scale = Asked("ORBISK_TEST_SCALE", 1);
    std::vector<testx::WaylandDesktop::Monitor> monitors = desktop.monitors();
    ASSERT_EQ(static_cast<int>(monitors.size()), AskedMonitors());
    // The GNOME bed scales its first monitor, the sway bed its last; either is 1280x1024 of
    // logical pixels, so its own pixels are that times the scale.
    const testx::WaylandDesktop::Monitor& scaled = desktop.isGnome() ? monitors.front() : monitors.back();
    EXPECT_EQ(scaled.scale, scale);
    EXPECT_EQ(scaled.width, 1280 * scale);
    EXPECT_EQ(scaled.height, 1024 * scale);
    // Side by side on the X screen, which covers them all.
    int right = 0;
    for (const auto& m : monitors) {
        EXPECT_EQ(m.x, right);
        EXPECT_EQ(m.y, 0);
        right = m.x + m.xWidth;
    }
    EXPECT_EQ(x.screenWidth(), right);
    EXPECT_EQ(x.screenHeight(), monitors[0].xHeight);
    desktop.showPatternBackground();
    // The first capture is the first monitor's centre, not the whole screen's.
    testx::MagnifierSession m(x, "[Settings]\nMagnify=1\n");
    m.start();
    std::vector<testx::Area> grabs = m.grabs();
    ASSERT_FALSE(grabs.empty());
    testx::Geometry c = m.clientGeometry();
    EXPECT_EQ(grabs.front(), (testx::Area{monitors[0].xWidth / 2 - c.width / 2, monitors[0].xHeight / 2 - c.height / 2,
                                          c.width, c.height}));
}
