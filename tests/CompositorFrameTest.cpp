// The frame under a compositing manager (the display is started with --compositor): while a
// drag lasts it shows on the screen exactly as the inversion would draw it, the magnifier's
// own picture never shows it, and nothing is left however the drag ends. A compositor that
// stops or starts between two drags is followed.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>

#include "tests/support/CompositorBed.h"
#include "tests/support/MagnifierSession.h"
#include "tests/support/ScreenModel.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/XSession.h"

using testx::Area;
using testx::Geometry;
using testx::MagnifierSession;

namespace {

constexpr int kFactor = 2;

std::string Ini(bool crosshair) {
    std::ostringstream s;
    s << "[Settings]\nMagnify=" << kFactor << "\nAutoUpdate=0\nNoMouse=0\nCrosshair=" << crosshair << "\n";
    return s.str();
}

Area AreaOf(const Geometry& g) { return {g.x, g.y, g.width, g.height}; }

Area CaptureAround(testx::XSession& x, const Geometry& client, int px, int py) {
    int left = std::clamp(px - client.width / 2, 0, x.screenWidth() - client.width);
    int top = std::clamp(py - client.height / 2, 0, x.screenHeight() - client.height);
    return {left, top, client.width, client.height};
}

// Pixels around `frame`, outside `spared`, that differ from the root pattern with the frame
// inverted on it (none drawn when `frame` is empty).
int FrameMismatches(testx::XSession& x, const Area& frame, bool crosshair, const Area& spared, const Area& around,
                    std::string* first = nullptr) {
    testx::Image screen = x.grabRoot(around.x, around.y, around.width, around.height);
    int wrong = 0;
    for (int y = 0; y < around.height; ++y)
        for (int px = 0; px < around.width; ++px) {
            int sx = around.x + px, sy = around.y + y;
            if (spared.contains(sx, sy) || sx >= x.screenWidth() || sy >= x.screenHeight()) continue;
            std::uint32_t plain = testx::XSession::patternPixel(sx, sy);
            bool inverted = frame.width > 0 && testx::FrameInversions(frame, crosshair, sx, sy) % 2 == 1;
            std::uint32_t want = inverted ? plain ^ 0xFFFFFFu : plain;
            if (screen.at(px, y) != want && wrong++ == 0 && first)
                *first = std::to_string(sx) + "," + std::to_string(sy);
        }
    return wrong;
}

Area Around(const Area& frame) {
    return {std::max(frame.x - 40, 0), std::max(frame.y - 40, 0), frame.width + 80, frame.height + 80};
}

Area WholeScreen(testx::XSession& x) { return {0, 0, x.screenWidth(), x.screenHeight()}; }

class CompositorFrameTest : public testx::ScreenTest {
protected:
    static void SetUpTestSuite() {
        ScreenTest::SetUpTestSuite();
        bed_ = std::make_unique<testx::CompositorBed>();
        bed_->publishRootPattern(X());
        // Started again after the pattern is published: xcompmgr paints a background that
        // appears after its start as it was before.
        if (!testx::CompositorBed::Name().empty()) {
            ASSERT_TRUE(bed_->stop(X()));
            ASSERT_TRUE(bed_->start(X()));
        }
    }
    static void TearDownTestSuite() {
        bed_.reset();
        ScreenTest::TearDownTestSuite();
    }
    void SetUp() override {
        if (testx::CompositorBed::Name().empty()) GTEST_SKIP() << "needs scripts/with-xvfb --compositor NAME";
        ScreenTest::SetUp();
        ASSERT_TRUE(X().waitUntil([] { return bed_->running(); })) << "no compositor";
        // The compositor shows the published pattern, not the root's own pixels.
        std::string first;
        int wrong = 0;
        ASSERT_TRUE(X().waitUntil([&] { return (wrong = FrameMismatches(X(), {}, false, {}, WholeScreen(X()), &first)) == 0; }))
            << "the compositor does not show the root pattern: " << wrong << " pixels, first at " << first;
    }

    // A press in the client area; the drag's first frame comes with the first move.
    static void Press(MagnifierSession& m) {
        Geometry c = m.clientGeometry();
        X().movePointer(c.x + c.width / 2, c.y + c.height / 2);
        X().buttonDown();
    }

    // Moves to (px, py) and waits until the screen shows the frame there, exactly.
    static void MoveAndSeeFrame(MagnifierSession& m, int px, int py, bool crosshair, const char* why) {
        X().movePointer(px, py);
        ASSERT_TRUE(m.sync());
        Area frame = CaptureAround(X(), m.clientGeometry(), px, py);
        ASSERT_EQ(m.grabs().back(), frame) << why;
        Area window = AreaOf(X().geometry(X().topLevelOf(m.top())));
        int wrong = 0;
        EXPECT_TRUE(X().waitUntil([&] { return (wrong = FrameMismatches(X(), frame, crosshair, window, Around(frame))) == 0; }))
            << why << ": the frame is not shown as the inversion draws it, " << wrong << " pixels wrong";
    }

    static bool ScreenClean(const Area& spared, int* wrong) {
        return X().waitUntil([&] { return (*wrong = FrameMismatches(X(), {}, false, spared, WholeScreen(X()))) == 0; });
    }

    static inline std::unique_ptr<testx::CompositorBed> bed_;
};

TEST_F(CompositorFrameTest, TheFrameShowsAsTheInversionWouldAndNeverInThePicture) {
    for (bool crosshair : {true, false}) {
        SCOPED_TRACE(crosshair ? "with crosshair" : "without crosshair");
        MagnifierSession m(X(), Ini(crosshair));
        m.start();
        Area window = AreaOf(X().geometry(X().topLevelOf(m.top())));
        // Off the window, in the screen's emptier half.
        int ox = window.x > X().screenWidth() / 2 ? 150 : X().screenWidth() - 150;
        int oy = window.y > X().screenHeight() / 2 ? 120 : X().screenHeight() - 120;
        Press(m);
        MoveAndSeeFrame(m, ox, oy, crosshair, "first frame");
        // Short quick steps: every capture falls where the frame just was, which a compositor
        // may still be showing.
        for (int step = 1; step <= 12 && !HasFailure(); ++step) {
            int px = ox + (ox < X().screenWidth() / 2 ? 1 : -1) * step * 7, py = oy + (step % 3) * 5;
            X().movePointer(px, py);
            ASSERT_TRUE(m.sync());
            Area capture = m.grabs().back();
            ASSERT_FALSE(capture.intersects(window)) << "the model does not know the window's pixels";
            // The screen, and so the window as a grab sees it, follows the program's painting
            // in the compositor's own time.
            std::string first;
            int wrong = 0;
            EXPECT_TRUE(X().waitUntil([&] {
                return (wrong = testx::CountMismatches(m.grabClient(), testx::ZoomedView(capture, kFactor, true, false),
                                                       &first)) == 0;
            })) << "step " << step << ": the picture is not the screen, " << wrong << " pixels wrong, first " << first;
        }
        MoveAndSeeFrame(m, ox, oy, crosshair, "the last frame, over the first");
        EXPECT_GT(bed_->overlayWindows(), 0) << "drawn by the overlay";
        X().buttonUp();
        ASSERT_TRUE(m.sync());
        int wrong = 0;
        EXPECT_TRUE(ScreenClean(window, &wrong)) << "after the release: " << wrong << " pixels";
        EXPECT_EQ(bed_->overlayWindows(), 0);
    }
}

TEST_F(CompositorFrameTest, EveryWayADragEndsLeavesNothing) {
    enum class End { Release, LostGrab, Close, Signal };
    struct Case {
        const char* why;
        End end;
    };
    const Case cases[] = {{"release", End::Release},
                          {"lost grab: the window minimised", End::LostGrab},
                          {"window closed", End::Close},
                          {"SIGTERM", End::Signal}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        MagnifierSession m(X(), Ini(true));
        m.start();
        Area window = AreaOf(X().geometry(X().topLevelOf(m.top())));
        Press(m);
        MoveAndSeeFrame(m, 200, 180, true, k.why);
        Area spared{};
        switch (k.end) {
            case End::Release:
                X().buttonUp();
                ASSERT_TRUE(m.sync());
                spared = window;
                break;
            case End::LostGrab:
                X().iconify(m.top());
                ASSERT_TRUE(X().waitUntil([&] { return !X().geometry(m.top()).mapped; }));
                break;
            case End::Close:
                X().closeWindow(m.top());
                EXPECT_TRUE(m.process().waitExit(std::chrono::seconds(10)).has_value()) << "the program ends";
                break;
            case End::Signal:
                m.process().kill();
                break;
        }
        X().buttonUp();
        int wrong = 0;
        EXPECT_TRUE(ScreenClean(spared, &wrong)) << wrong << " pixels left";
        EXPECT_EQ(bed_->overlayWindows(), 0);
    }
}

TEST_F(CompositorFrameTest, ACompositorStoppedOrStartedBetweenDragsIsFollowed) {
    MagnifierSession m(X(), Ini(true));
    m.start();
    Area window = AreaOf(X().geometry(X().topLevelOf(m.top())));
    auto drag = [&](const char* why, bool overlay) {
        Press(m);
        MoveAndSeeFrame(m, 220, 200, true, why);
        EXPECT_EQ(bed_->overlayWindows() > 0, overlay) << why;
        X().buttonUp();
        ASSERT_TRUE(m.sync());
        int wrong = 0;
        EXPECT_TRUE(ScreenClean(window, &wrong)) << why << ": " << wrong << " pixels left";
    };
    drag("with the compositor", true);
    ASSERT_TRUE(bed_->stop(X()));
    drag("the compositor stopped: on the root", false);
    // One that starts in the middle of a drag: the frame is erased as it was drawn.
    Press(m);
    MoveAndSeeFrame(m, 240, 220, true, "before the compositor starts");
    ASSERT_TRUE(bed_->start(X()));
    X().movePointer(260, 240);
    ASSERT_TRUE(m.sync());
    X().buttonUp();
    ASSERT_TRUE(m.sync());
    int wrong = 0;
    EXPECT_TRUE(ScreenClean(window, &wrong)) << "a compositor started mid-drag: " << wrong << " pixels left";
    drag("the compositor started again", true);
}

}  // namespace
