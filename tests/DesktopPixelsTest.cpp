// The desktop's pixels beside X's coordinates: a scaled monitor is as large as its pixels, the
// monitors after it move over, and points map both ways on the monitor that holds them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/seam/DesktopPixels.h"

namespace {

using desktoppixels::Point;
using monitors::Area;

// Position counts as well as size, so a monitor of the right size that was not moved over still
// fails.
bool Same(const Area& a, const Area& b) { return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height; }

std::string Text(const Area& a) {
    return std::to_string(a.x) + "," + std::to_string(a.y) + " " + std::to_string(a.width) + "x" + std::to_string(a.height);
}

TEST(DesktopPixels, ScaledMonitorsGrowAndPushTheOnesAfterThem) {
    struct Case {
        const char* why;
        // The three lists run index for index: a monitor's area in X's coordinates, its size in
        // pixels, and the area expected of it in pixels. An empty {} in sizes leaves that monitor
        // at its X size.
        std::vector<Area> x, sizes, pixels;
    };
    // In the third case the left monitor grows from 640 to 1280 wide, so the one starting at its
    // right edge moves from x 640 to 1280. In the fifth the two touch only at a corner, sharing no
    // row or column, so 640,400 stays.
    const Case cases[] = {
        {"scale 1 everywhere: X's coordinates", {{0, 0, 1280, 1024}, {1280, 0, 640, 480}}, {{}, {0, 0, 640, 480}},
         {{0, 0, 1280, 1024}, {1280, 0, 640, 480}}},
        {"a scaled monitor on the right grows in place", {{0, 0, 1280, 1024}, {1280, 0, 640, 480}}, {{}, {0, 0, 1280, 960}},
         {{0, 0, 1280, 1024}, {1280, 0, 1280, 960}}},
        {"a scaled monitor on the left pushes the next right", {{0, 0, 640, 400}, {640, 0, 1920, 1080}},
         {{0, 0, 1280, 800}, {}}, {{0, 0, 1280, 800}, {1280, 0, 1920, 1080}}},
        {"one above pushes the one below down", {{0, 0, 960, 540}, {0, 540, 1920, 1080}}, {{0, 0, 1920, 1080}, {}},
         {{0, 0, 1920, 1080}, {0, 1080, 1920, 1080}}},
        {"one left of another's row does not push it", {{0, 0, 640, 400}, {640, 400, 800, 600}},
         {{0, 0, 1280, 800}, {}}, {{0, 0, 1280, 800}, {640, 400, 800, 600}}},
        {"a fractional scale: 1.25", {{0, 0, 1536, 960}}, {{0, 0, 1920, 1200}}, {{0, 0, 1920, 1200}}},
    };
    for (const Case& c : cases) {
        std::vector<desktoppixels::Monitor> layout = desktoppixels::Layout(c.x, c.sizes);
        // Stops the test before the loop can index past the expected areas.
        ASSERT_EQ(layout.size(), c.pixels.size()) << c.why;
        for (std::size_t i = 0; i < layout.size(); ++i) {
            EXPECT_TRUE(Same(layout[i].x, c.x[i])) << c.why;
            EXPECT_TRUE(Same(layout[i].pixels, c.pixels[i])) << c.why << ": monitor " << i << " at " << Text(layout[i].pixels);
        }
    }
}

TEST(DesktopPixels, PointsMapBetweenXAndThePixelsOnTheirMonitor) {
    // 1280 x 1024 at scale 1, then 1280 x 960 pixels at scale 2 right of it.
    std::vector<desktoppixels::Monitor> layout =
        desktoppixels::Layout({{0, 0, 1280, 1024}, {1280, 0, 640, 480}}, {{}, {0, 0, 1280, 960}});
    struct Case {
        const char* why;
        Point onX, pixels;
    };
    // The scaled monitor starts at x 1280 in both systems, so only the distance into it doubles:
    // 1600 is 320 in, giving 1280 + 640 = 1920.
    const Case cases[] = {
        {"on the monitor at scale 1", {100, 900}, {100, 900}},
        {"the scaled one's first pixel", {1280, 0}, {1280, 0}},
        {"twice as far into the scaled one", {1600, 240}, {1920, 480}},
        {"its last pixel", {1919, 479}, {2558, 958}},
        {"below it, off every monitor: the nearest one's scale goes on", {1600, 500}, {1920, 1000}},
    };
    for (const Case& c : cases) {
        Point p = desktoppixels::FromX(layout, c.onX);
        EXPECT_EQ(p.x, c.pixels.x) << c.why;
        EXPECT_EQ(p.y, c.pixels.y) << c.why;
        // Starts from the expected pixels, not from p, so each direction is checked on its own.
        Point back = desktoppixels::ToX(layout, c.pixels);
        EXPECT_EQ(back.x, c.onX.x) << c.why;
        EXPECT_EQ(back.y, c.onX.y) << c.why;
    }
    // A pixel of a 2 x 2 block goes to the block's X pixel.
    Point odd = desktoppixels::ToX(layout, {1921, 481});
    // 641 pixels into the monitor halves to 320.5 and 481 down to 240.5; both round down, since
    // rounding up would name the neighbouring X pixel.
    EXPECT_EQ(odd.x, 1600);
    EXPECT_EQ(odd.y, 240);
    Point extent = desktoppixels::Extent(layout, {1920, 1024});
    // The width is the scaled monitor's right edge, 1280 + 1280; the height stays 1024 because the
    // first monitor is taller than the other's 960.
    EXPECT_EQ(extent.x, 2560);
    EXPECT_EQ(extent.y, 1024);
}

}  // namespace
