// The keys and the wheel in the magnifier's picture: the factor goes the scroll bar's way, the
// arrow keys walk the focus point and capture there.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/MagnifierSession.h"
#include "tests/support/Messages.h"
#include "tests/support/ScreenModel.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/XSession.h"

using testx::Area;
using testx::Geometry;
using testx::MagnifierSession;

namespace {

using KeysAndWheelTest = testx::ScreenTest;
// Lets the free functions in this file reach the session as the fixture's tests do.
testx::XSession& X() { return testx::ScreenTest::X(); }

// The caller notes the trace length before its input and passes it as from, so lines from the
// start of the program are left out. Matches keep their order.
std::vector<std::string> LinesSince(const MagnifierSession& m, std::size_t from, const std::string& prefix) {
    std::vector<std::string> trace = m.trace(), out;
    for (std::size_t i = from; i < trace.size(); ++i)
        if (trace[i].starts_with(prefix)) out.push_back(trace[i]);
    return out;
}

// Whether anything was put on the client area between trace line `from` and now, outside the
// paints that answer exposures.
bool PaintedOutsideWmPaint(const std::vector<std::string>& trace, std::size_t from) {
    // Each msg line decides how the put lines after it count, until the next msg line. 0x000f is
    // WM_PAINT; a put before any msg line counts as outside.
    bool inPaint = false;
    for (std::size_t i = from; i < trace.size(); ++i) {
        if (trace[i].starts_with("msg ")) inPaint = trace[i].find(" 0x000f ") != std::string::npos;
        else if (!inPaint && trace[i].starts_with("put ")) return true;
    }
    return false;
}

// X's buttons 4 and 5 turn the wheel up and down, 6 and 7 tilt it left and right.
void Wheel(MagnifierSession& m, bool overBar, int button, bool ctrl) {
    Geometry c = m.clientGeometry();
    // The scroll bar lies just under the picture, as wide.
    X().movePointer(c.x + c.width / 2, overBar ? c.y + c.height + 6 : c.y + c.height / 2);
    if (ctrl) X().keyPress("Control_L");
    X().buttonDown(button);
    X().buttonUp(button);
    if (ctrl) X().keyRelease("Control_L");
}

TEST_F(KeysAndWheelTest, PlusMinusAndWheelStepTheFactorAsTheScrollBarArrowsDo) {
    struct Case {
        const char* why;
        int stored;
        std::function<void(MagnifierSession&)> input;
        int factor;  // afterwards
        unsigned code;  // the scroll code the step arrives as
    };
    auto key = [](const char* name) { return [name](MagnifierSession&) { X().keyTap(name); }; };
    auto wheel = [](int button, bool ctrl) { return [=](MagnifierSession& m) { Wheel(m, false, button, ctrl); }; };
    auto barWheel = [](int button) { return [=](MagnifierSession& m) { Wheel(m, true, button, false); }; };
    const Case cases[] = {
        {"+ (shifted) magnifies", 1, key("plus"), 2, 1},
        {"the unshifted + key magnifies too", 1, key("equal"), 2, 1},
        {"keypad + magnifies", 5, key("KP_Add"), 6, 1},
        {"- reduces", 5, key("minus"), 4, 0},
        {"keypad - reduces", 5, key("KP_Subtract"), 4, 0},
        {"+ at 16 stays at 16", 16, key("plus"), 16, 1},
        {"- at 1 stays at 1", 1, key("minus"), 1, 0},
        {"wheel up magnifies", 3, wheel(4, false), 4, 1},
        {"wheel down reduces", 3, wheel(5, false), 2, 0},
        {"Ctrl+wheel up magnifies", 3, wheel(4, true), 4, 1},
        {"Ctrl+wheel down at 1 stays at 1", 1, wheel(5, true), 1, 0},
        {"a tilt to the right magnifies, toward the bar's right end", 3, wheel(7, false), 4, 1},
        {"a tilt to the left reduces", 3, wheel(6, false), 2, 0},
        // Over the scroll bar the wheel goes the same way, through the same scroll codes.
        {"wheel up over the bar magnifies", 3, barWheel(4), 4, 1},
        {"wheel down over the bar reduces", 3, barWheel(5), 2, 0},
        {"a tilt to the right over the bar magnifies", 3, barWheel(7), 4, 1},
        {"a tilt to the left over the bar reduces", 3, barWheel(6), 2, 0},
        {"wheel up over the bar at 16 stays at 16", 16, barWheel(4), 16, 1},
    };
    for (const Case& c : cases) {
        MagnifierSession m(X(), "[Settings]\nMagnify=" + std::to_string(c.stored) + "\n");
        m.start();
        std::size_t from = m.trace().size();
        std::size_t scrolls = m.messages(kWmHScroll).size();
        c.input(m);
        ASSERT_TRUE(m.waitFor([&] { return m.messages(kWmHScroll).size() >= scrolls + 2; })) << c.why;
        ASSERT_TRUE(m.sync()) << c.why;

        std::vector<std::string> steps = LinesSince(m, from, "msg ");
        std::vector<std::string> hscroll;
        for (const std::string& line : steps)
            if (line.find(" 0x0114 ") != std::string::npos) hscroll.push_back(line);
        ASSERT_EQ(hscroll.size(), 2u) << c.why;
        // The scroll bar's own steps carry the thumb's position in the high word, as arrows do.
        unsigned long wParam = std::stoul(hscroll[0].substr(hscroll[0].find(" 0x0114 ") + 8));
        EXPECT_EQ(wParam & 0xFFFF, c.code) << c.why << ": " << hscroll[0];
        EXPECT_NE(hscroll[1].find(" 0x0114 8 "), std::string::npos) << c.why << ": then the end of the action";

        std::string title = m.title();
        // Built up rather than "x" + ..., which GCC 12 at -O3 takes for an overlapping copy.
        std::string factor = "x";
        factor += std::to_string(c.factor);
        EXPECT_EQ(title.substr(title.rfind(' ') + 1), factor) << c.why;
        std::vector<std::string> bar = LinesSince(m, from, "scrollpos ");
        bool changed = c.factor != c.stored;
        if (changed) {
            ASSERT_FALSE(bar.empty()) << c.why << ": the bar follows";
            EXPECT_EQ(bar.back(), "scrollpos " + std::to_string(c.factor) + " 0") << c.why;
        } else {
            EXPECT_TRUE(bar.empty()) << c.why;
        }
        EXPECT_EQ(PaintedOutsideWmPaint(m.trace(), from), changed) << c.why << ": a repaint only on a change";
    }
}

// After a drag has set the focus point, each arrow key must move it, take exactly one capture
// around the new point and show that capture.
TEST_F(KeysAndWheelTest, ArrowKeysMoveTheFocusPointAndCaptureThere) {
    MagnifierSession m(X());
    m.start();
    Geometry client = m.clientGeometry();
    // The capture expected for a focus point: centred on it, then shifted without shrinking until
    // it lies on the screen. The client area must not be larger than the screen, or the upper
    // bound of the clamp would fall below the lower one.
    auto areaAt = [&](int x, int y) {
        Area a{x - client.width / 2, y - client.height / 2, client.width, client.height};
        a.x = std::clamp(a.x, 0, X().screenWidth() - a.width);
        a.y = std::clamp(a.y, 0, X().screenHeight() - a.height);
        return a;
    };
    // A drag puts the focus point at 400,300; the pointer then goes elsewhere.
    X().movePointer(client.x + client.width / 2, client.y + client.height / 2);
    X().buttonDown();
    X().movePointer(400, 300);
    // The move is handled while the button is still down, so the focus point is at 400,300 before
    // the release.
    ASSERT_TRUE(m.sync());
    X().buttonUp();
    // With the pointer far away, a capture around the pointer instead of the stored point would
    // show up as a wrong area.
    X().movePointer(1000, 900);
    ASSERT_TRUE(m.sync());

    struct Step {
        const char* key;
        bool shift;
        int x, y;  // the focus point afterwards
    };
    // The steps build on each other: a plain arrow moves one pixel and one with Shift ten, so
    // 401,310 becomes 391,310 and then 391,309.
    const Step steps[] = {
        {"Right", false, 401, 300}, {"Down", true, 401, 310}, {"Left", true, 391, 310}, {"Up", false, 391, 309},
    };
    for (const Step& s : steps) {
        std::size_t grabs = m.grabs().size();
        if (s.shift) X().keyTap(s.key, {"Shift_L"});
        else X().keyTap(s.key);
        ASSERT_TRUE(m.sync());
        std::vector<Area> after = m.grabs();
        ASSERT_EQ(after.size(), grabs + 1) << s.key << ": one capture, as F5 takes";
        EXPECT_EQ(after.back(), areaAt(s.x, s.y)) << s.key << (s.shift ? " with Shift" : "");
        std::string where;
        // The session runs with the default factor 1, so the whole capture is expected pixel for
        // pixel.
        EXPECT_EQ(testx::CountMismatches(m.grabClient(), testx::Zoomed(X(), after.back(), 0, 0, client.width, client.height, 0),
                                         &where), 0) << s.key << ": " << where;
    }
}

// The capture is clamped to the screen anyway, so its position at the edge would not show whether
// the focus point had run past it. Walking back in does.
TEST_F(KeysAndWheelTest, TheFocusPointStopsAtTheScreenEdge) {
    MagnifierSession m(X());
    m.start();
    Geometry client = m.clientGeometry();
    // Dragged to the left edge, then pushed three steps of ten further out.
    X().movePointer(client.x + client.width / 2, client.y + client.height / 2);
    X().buttonDown();
    X().movePointer(0, 300);
    ASSERT_TRUE(m.sync());
    X().buttonUp();
    X().movePointer(1000, 900);
    // Unclamped, these keys would take the focus point from 0 to -30.
    for (int i = 0; i < 3; ++i) X().keyTap("Left", {"Shift_L"});
    // Back in, far enough that the capture leaves the edge: each step counts from 0, not -30.
    int back = client.width / 20 + 2;
    for (int i = 0; i < back; ++i) X().keyTap("Right", {"Shift_L"});
    ASSERT_TRUE(m.sync());
    ASSERT_FALSE(m.grabs().empty());
    // For a client 206 wide, back is 12 and the left edge 120 - 103 = 17. Had the point gone to
    // -30, it would be at 90 now and the capture would still sit at 0.
    EXPECT_EQ(m.grabs().back().x, back * 10 - client.width / 2);
}

}  // namespace
