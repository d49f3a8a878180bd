/*
 * Checks the integer arithmetic that places the capture on the screen, picks the part of it to
 * enlarge and spaces the grid lines. Each test passes plain numbers and compares the result, so
 * the tests share no state and may run in any order. Capture rectangles are given as left, top,
 * right and bottom with the last two exclusive, while zoom sources are x, y, width and height
 * within the capture.
 */
#include <gtest/gtest.h>

#include "imaging/CaptureGeometry.h"

using namespace geometry;

namespace {

constexpr int kW = 1280, kH = 1024;

struct CaptureCase {
    const char* why;
    Point focus;
    int w, h;
    Rect expected;
};

// 640 - 206 / 2 = 537, and 537 + 206 = 743. At width 1300 the left edge is first pulled from -10
// to 0, then the right-hand test moves it to 1280 - 1300 = -20.
TEST(CaptureRect, CentresThenClampsLeftTestFirst) {
    const CaptureCase cases[] = {
        {"centred well inside the screen", {640, 512}, 206, 171, {537, 427, 743, 598}},
        {"focus at the origin stays at the origin", {0, 0}, 200, 150, {0, 0, 200, 150}},
        {"focus on the bottom-right pixel ends at the screen edges", {kW - 1, kH - 1}, 200, 150,
         {kW - 200, kH - 150, kW, kH}},
        {"odd sizes halve by truncation", {100, 100}, 7, 5, {97, 98, 104, 103}},
        {"wider and taller than the screen: the second test wins, origin negative", {640, 512}, 1300, 1030,
         {-20, -6, 1280, 1024}},
        {"an empty client area gives an empty rectangle at the focus", {300, 200}, 0, 0, {300, 200, 300, 200}},
        {"negative focus is pulled to the screen", {-50, -9}, 10, 10, {0, 0, 10, 10}},
    };
    for (const CaptureCase& c : cases)
        EXPECT_EQ(CaptureRect(c.focus, c.w, c.h, kW, kH), c.expected) << c.why;
}

// Half the extent is added to the left or top edge: 10 + 7 / 2 = 13, and -20 + 1300 / 2 = 630.
TEST(FrameCentre, HalvesTowardZero) {
    EXPECT_EQ(FrameCentre({0, 0, 200, 150}), (Point{100, 75}));
    EXPECT_EQ(FrameCentre({10, 20, 17, 25}), (Point{13, 22})) << "odd extents truncate";
    EXPECT_EQ(FrameCentre({-20, -6, 1280, 1024}), (Point{630, 509})) << "negative origin";
}

struct ZoomCase {
    const char* why;
    int w, h, m;
    bool centre;
    Area expected;
};

// The size is divided by the factor, and centring halves what remains: 640 / 16 = 40 columns,
// starting at (640 - 40) / 2 = 300.
TEST(ZoomSource, CentreOrTopLeftOfTheCapture) {
    const ZoomCase cases[] = {
        {"205 x 186 at 3, centred: 68 columns stretched over 205", 205, 186, 3, true, {68, 62, 68, 62}},
        {"205 x 186 at 3, top-left", 205, 186, 3, false, {0, 0, 68, 62}},
        {"factor 1 is the whole capture", 206, 171, 1, true, {0, 0, 206, 171}},
        {"factor 16 on an even size", 640, 480, 16, true, {300, 225, 40, 30}},
        {"client narrower than the factor: no source columns", 3, 40, 4, true, {1, 15, 0, 10}},
        {"empty client area", 0, 0, 4, true, {0, 0, 0, 0}},
    };
    for (const ZoomCase& c : cases) EXPECT_EQ(ZoomSource(c.w, c.h, c.m, c.centre), c.expected) << c.why;
}

TEST(GridPositions, EveryFactorPixelsFromTheOrigin) {
    GridLines lines = GridPositions(205, 9, 4);
    ASSERT_EQ(lines.xs.size(), 52u) << "0, 4, ..., 204";
    EXPECT_EQ(lines.xs.front(), 0);
    EXPECT_EQ(lines.xs.back(), 204);
    EXPECT_EQ(lines.ys, (std::vector<int>{0, 4, 8}));

    GridLines exact = GridPositions(8, 8, 4);
    EXPECT_EQ(exact.xs, (std::vector<int>{0, 4})) << "a line at the width itself would lie outside";

    EXPECT_TRUE(GridPositions(0, 0, 4).xs.empty());
}

}  // namespace
