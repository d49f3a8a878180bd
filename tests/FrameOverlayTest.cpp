// The capture frame drawn on a real X screen: which pixels it inverts, and that drawing it a
// second time gives back the screen bit for bit.
#include <gtest/gtest.h>

#include "imaging/FrameOverlay.h"
#include "platform/Gdi.h"
#include "tests/support/ScreenModel.h"
#include "tests/support/XSession.h"

// Last: Xlib's macros would break the headers above.
#include "platform/x11/XConnection.h"

namespace {

// Two X clients take part: the overlay is drawn over the program's own connection, and the screen
// is read through the session. The connection and session are set up once and shared by the tests
// of the suite.
class FrameOverlayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(xconn::Open());
        x_ = new testx::XSession;
        x_->paintRootPattern();
    }
    static void TearDownTestSuite() {
        // Deleting is harmless if the set-up stopped early, because x_ is then still null.
        delete x_;
        x_ = nullptr;
    }

    static testx::Image Grab(const CRect& r) {
        // The order matters: GdiFlush sends drawing that is still held back, then XSync waits
        // until the server has carried it out. The image returned counts from r's top-left corner.
        GdiFlush();
        XSync(xconn::Dpy(), False);  // our drawing is done before the other client looks
        return x_->grabRoot(r.left, r.top, r.Width(), r.Height());
    }

    static testx::XSession* x_;
};

testx::XSession* FrameOverlayTest::x_ = nullptr;

// Every pixel in and around the frame is compared with a model that counts how often it is
// inverted.
TEST_F(FrameOverlayTest, InvertsTheOutlineAndCrosshairThenRestoresBitForBit) {
    struct Case {
        const char* why;
        CRect frame;
        bool crosshair;
        CRect spared{};  // left as it is: the magnifier's own window
    };
    const Case cases[] = {
        {"a client-sized frame with crosshair", {537, 427, 743, 598}, true},
        {"the same without crosshair", {537, 427, 743, 598}, false},
        {"odd origin: the dots keep to the screen's checkerboard", {101, 50, 150, 91}, true},
        {"one pixel high: no pixel is inverted twice", {300, 700, 340, 701}, false},
        {"in the screen corner, clamped", {1080, 874, 1280, 1024}, true},
        {"smaller than the crosshair arms", {400, 400, 410, 406}, true},
        {"sparing a window across the frame and the crosshair", {537, 427, 743, 598}, true, {600, 380, 700, 520}},
    };
    for (const Case& c : cases) {
        // The margin of 40 catches drawing that strays outside the frame. The corner case gives
        // {1040, 834, 1320, 1064}, which the next line cuts to {1040, 834, 1280, 1024}, as the
        // grab must stay on the screen.
        CRect area{c.frame.left - 40, c.frame.top - 40, c.frame.right + 40, c.frame.bottom + 40};
        area = {std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, 1280), std::min(area.bottom, 1024)};
        testx::Image before = Grab(area);
        DrawFrameOverlay(c.frame, c.crosshair, c.spared);
        testx::Image drawn = Grab(area);
        int wrong = 0;
        for (int y = 0; y < area.Height(); ++y)
            for (int x = 0; x < area.Width(); ++x) {
                // The right and bottom edges are exclusive, so the default empty rectangle spares
                // no pixel.
                bool spared = c.spared.left <= area.left + x && area.left + x < c.spared.right &&
                              c.spared.top <= area.top + y && area.top + y < c.spared.bottom;
                // Two inversions cancel out, so only an odd count leaves a pixel changed.
                bool inverted = !spared && testx::FrameInversions(testx::Area{c.frame.left, c.frame.top, c.frame.Width(), c.frame.Height()}, c.crosshair, area.left + x, area.top + y) % 2 == 1;
                std::uint32_t want = inverted ? before.at(x, y) ^ 0xFFFFFFu : before.at(x, y);
                // Just the first three wrong pixels of a case are reported; the rest are only
                // counted.
                if (drawn.at(x, y) != want && wrong++ < 3)
                    ADD_FAILURE() << c.why << ": pixel " << area.left + x << "," << area.top + y;
            }
        // Inverting undoes itself only over the same pixels, so the second call needs the same
        // frame, crosshair flag and spared window.
        DrawFrameOverlay(c.frame, c.crosshair, c.spared);
        EXPECT_EQ(Grab(area).pixels, before.pixels) << c.why << ": drawn twice";
    }
}

TEST_F(FrameOverlayTest, AnEmptyRectangleDrawsNothingNotEvenTheCrosshair) {
    CRect around{560, 460, 720, 560};
    testx::Image before = Grab(around);
    // Crosshair is on, yet a frame of no width and height must leave the area around its centre
    // untouched.
    DrawFrameOverlay(CRect{640, 512, 640, 512}, true);
    EXPECT_EQ(Grab(around).pixels, before.pixels);
}

}  // namespace
