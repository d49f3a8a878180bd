// The frame under a compositing manager (the display is started with --compositor), on
// screens of any depth the program serves: while a drag lasts it shows on the screen as the
// inversion would draw it (exactly, but for the low bits of 10-bit channels), the magnifier's
// own picture never shows it, and nothing is left however the drag ends. A compositor that
// stops or starts between two drags is followed.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/CompositorBed.h"
#include "tests/support/MagnifierSession.h"
#include "tests/support/RepaintingWindow.h"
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

// How far a compositor draws around a window: xcompmgr -c's shadow reaches 27 pixels out.
constexpr int kDecoration = 32;

Area Grown(const Area& a, int by) { return {a.x - by, a.y - by, a.width + 2 * by, a.height + 2 * by}; }

Area WholeScreen(testx::XSession& x) { return {0, 0, x.screenWidth(), x.screenHeight()}; }

// Screen pixels, as the visual stores them, and which of their bits the frame must show.
struct Planes {
    std::uint32_t all = 0;    // what the inversion flips
    std::uint32_t shown = 0;  // what an overlay shows exactly: the top 8 bits of each channel
    Area coarse{};            // a window of 8-bit channels shows the pattern here: as exactly
};

// Pixels of `around`, outside `spared`, that differ from `backdrop` (the whole screen) with
// the frame inverted on it; no frame when `frame` is empty.
int FrameMismatches(testx::XSession& x, const Planes& planes, const testx::Image& backdrop, const Area& frame,
                    bool crosshair, const Area& spared, const Area& around, std::string* first = nullptr) {
    Area a{std::max(around.x, 0), std::max(around.y, 0), 0, 0};
    a.width = std::min(around.x + around.width, x.screenWidth()) - a.x;
    a.height = std::min(around.y + around.height, x.screenHeight()) - a.y;
    testx::Image screen = x.grabRootNative(a.x, a.y, a.width, a.height);
    int wrong = 0;
    for (int y = 0; y < a.height; ++y)
        for (int px = 0; px < a.width; ++px) {
            int sx = a.x + px, sy = a.y + y;
            if (spared.contains(sx, sy)) continue;
            std::uint32_t plain = backdrop.at(sx, sy);
            bool inverted = frame.width > 0 && testx::FrameInversions(frame, crosshair, sx, sy) % 2 == 1;
            std::uint32_t want = inverted ? plain ^ planes.all : plain;
            std::uint32_t compared = inverted || planes.coarse.contains(sx, sy) ? planes.shown : planes.all;
            if ((screen.at(px, y) & compared) != (want & compared) && wrong++ == 0 && first)
                *first = std::to_string(sx) + "," + std::to_string(sy);
        }
    return wrong;
}

testx::Image Pattern(testx::XSession& x) {
    testx::Image p{x.screenWidth(), x.screenHeight(), {}};
    for (int y = 0; y < p.height; ++y)
        for (int px = 0; px < p.width; ++px)
            p.pixels.push_back(static_cast<std::uint32_t>(x.nativePixel(testx::XSession::patternPixel(px, y))));
    return p;
}

testx::Image Crop(const testx::Image& image, const Area& a) {
    testx::Image part{a.width, a.height, {}};
    for (int y = 0; y < a.height; ++y)
        for (int px = 0; px < a.width; ++px) part.pixels.push_back(image.at(a.x + px, a.y + y));
    return part;
}

// The screen as the other clients show it with the program's window up and no drag: the
// pattern, and around the window whatever the compositor draws there (with xcompmgr -c a
// shadow). Taken once two reads in a row agree.
testx::Image Backdrop(testx::XSession& x, const Planes& planes, const Area& window) {
    const testx::Image pattern = Pattern(x);
    const Area whole = WholeScreen(x);
    testx::Image last, now;
    int wrong = 0;
    bool settled = x.waitUntil([&] {
        now = x.grabRootNative(whole.x, whole.y, whole.width, whole.height);
        bool same = now.pixels == last.pixels;
        last = now;
        return same && (wrong = FrameMismatches(x, planes, pattern, {}, false, Grown(window, kDecoration), whole)) == 0;
    });
    EXPECT_TRUE(settled) << "the screen does not settle on the pattern: " << wrong << " pixels differ";
    return now;
}

Area Around(const Area& frame) { return Grown(frame, 40); }

class CompositorFrameTest : public testx::ScreenTest {
protected:
    static void SetUpTestSuite() {
        ScreenTest::SetUpTestSuite();
        bed_ = std::make_unique<testx::CompositorBed>();
        bed_->publishRootPattern(X());
        planes_ = {bed_->planes(), bed_->eightBitPlanes()};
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
        const testx::Image pattern = Pattern(X());
        ASSERT_TRUE(X().waitUntil([&] {
            return (wrong = FrameMismatches(X(), planes_, pattern, {}, false, {}, WholeScreen(X()), &first)) == 0;
        })) << "the compositor does not show the root pattern: " << wrong << " pixels, first at " << first;
    }

    // Starts the program and takes the backdrop its window leaves.
    void Start(MagnifierSession& m) {
        m.start();
        window_ = AreaOf(X().geometry(X().topLevelOf(m.top())));
        TakeBackdrop();
    }
    void TakeBackdrop(const Area& coarse = {}) { backdrop_ = Backdrop(X(), {planes_.all, planes_.shown, coarse}, window_); }

    // A press in the client area; the drag's first frame comes with the first move.
    static void Press(MagnifierSession& m) {
        Geometry c = m.clientGeometry();
        X().movePointer(c.x + c.width / 2, c.y + c.height / 2);
        X().buttonDown();
    }

    // Moves to (px, py) and waits until the screen shows the frame there, exactly.
    void MoveAndSeeFrame(MagnifierSession& m, int px, int py, bool crosshair, const char* why) {
        X().movePointer(px, py);
        ASSERT_TRUE(m.sync());
        Area frame = CaptureAround(X(), m.clientGeometry(), px, py);
        ASSERT_TRUE(Captured(m, frame)) << why << ": no capture at the pointer";
        ASSERT_FALSE(frame.intersects(Grown(window_, kDecoration))) << why << ": the backdrop there is not known";
        int wrong = 0;
        std::string first;
        EXPECT_TRUE(X().waitUntil([&] {
            return (wrong = FrameMismatches(X(), planes_, backdrop_, frame, crosshair, window_, Around(frame), &first)) ==
                   0;
        })) << why << ": the frame is not shown as the inversion draws it, " << wrong << " pixels wrong, first " << first;
    }

    static bool Captured(MagnifierSession& m, const Area& at) {
        return m.waitFor([&] {
            std::vector<Area> grabs = m.grabs();
            return !grabs.empty() && grabs.back() == at;
        });
    }

    // Every pixel outside `spared` is the backdrop's again.
    bool ScreenClean(const Area& spared, int* wrong) {
        return X().waitUntil([&] {
            return (*wrong = FrameMismatches(X(), planes_, backdrop_, {}, false, spared, WholeScreen(X()))) == 0;
        });
    }

    static inline std::unique_ptr<testx::CompositorBed> bed_;
    static inline Planes planes_;
    Area window_{};
    testx::Image backdrop_;
};

TEST_F(CompositorFrameTest, TheFrameShowsAsTheInversionWouldAndNeverInThePicture) {
    for (bool crosshair : {true, false}) {
        SCOPED_TRACE(crosshair ? "with crosshair" : "without crosshair");
        MagnifierSession m(X(), Ini(crosshair));
        Start(m);
        const Area window = window_;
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
            const Area capture = CaptureAround(X(), m.clientGeometry(), px, py);
            ASSERT_TRUE(Captured(m, capture)) << "step " << step << ": no capture at the pointer";
            ASSERT_FALSE(capture.intersects(Grown(window, kDecoration))) << "the model does not know the pixels there";
            // The screen, and so the window as a grab sees it, follows the program's painting
            // in the compositor's own time. Every bit counts: what the overlay hid is known.
            std::string first;
            int wrong = 0;
            const testx::Expectation picture = testx::ZoomedPicture(Crop(backdrop_, capture), kFactor, true, false);
            const Geometry client = m.clientGeometry();
            EXPECT_TRUE(X().waitUntil([&] {
                testx::Image shown = X().grabRootNative(client.x, client.y, client.width, client.height);
                return (wrong = testx::CountMismatches(shown, picture, &first)) == 0;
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

// Over a window that repaints, a frame inverted on the root is painted over by the compositor
// at once; the overlay stays above it.
TEST_F(CompositorFrameTest, TheFrameStaysOverAWindowThatRepaints) {
    MagnifierSession m(X(), Ini(true));
    Start(m);
    const int px = 220, py = 200;
    const Area frame = CaptureAround(X(), m.clientGeometry(), px, py);
    const Area busyArea = Grown(frame, 20);
    testx::RepaintingWindow busy(busyArea);
    ASSERT_TRUE(X().waitUntil([&] { return busy.mapped(); }));
    TakeBackdrop(busyArea);
    Press(m);
    MoveAndSeeFrame(m, px, py, true, "over the repainting window");
    const int seen = busy.repaints();
    ASSERT_TRUE(X().waitUntil([&] { return busy.repaints() >= seen + 20; })) << "the window does not repaint";
    std::string first;
    EXPECT_EQ(FrameMismatches(X(), planes_, backdrop_, frame, true, window_, Around(frame), &first), 0)
        << "the frame is lost where the window repainted, first at " << first;
    X().buttonUp();
    ASSERT_TRUE(m.sync());
    int wrong = 0;
    EXPECT_TRUE(ScreenClean(window_, &wrong)) << wrong << " pixels left";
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
        Start(m);
        Press(m);
        MoveAndSeeFrame(m, 200, 180, true, k.why);
        // Where the window goes, so does what the compositor draws around it.
        Area spared{};
        if (k.end != End::Release) backdrop_ = Pattern(X());
        switch (k.end) {
            case End::Release:
                X().buttonUp();
                ASSERT_TRUE(m.sync());
                spared = window_;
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
    Start(m);
    const Area window = window_;
    const testx::Image composited = backdrop_;
    // A compositor started again may draw around the window otherwise (xfwm4's shadow does).
    const Area aroundWindow = Grown(window, kDecoration);
    auto drag = [&](const char* why, bool overlay) {
        Press(m);
        MoveAndSeeFrame(m, 220, 200, true, why);
        EXPECT_EQ(bed_->overlayWindows() > 0, overlay) << why;
        X().buttonUp();
        ASSERT_TRUE(m.sync());
        int wrong = 0;
        EXPECT_TRUE(ScreenClean(aroundWindow, &wrong)) << why << ": " << wrong << " pixels left";
    };
    drag("with the compositor", true);
    ASSERT_TRUE(bed_->stop(X()));
    TakeBackdrop();
    drag("the compositor stopped: on the root", false);
    // One that starts in the middle of a drag: the frame is erased as it was drawn.
    Press(m);
    MoveAndSeeFrame(m, 240, 220, true, "before the compositor starts");
    ASSERT_TRUE(bed_->start(X()));
    // Its first paint hides the frame on the root, so the next one is the overlay's.
    backdrop_ = composited;
    MoveAndSeeFrame(m, 260, 240, true, "after the compositor started");
    X().buttonUp();
    ASSERT_TRUE(m.sync());
    int wrong = 0;
    EXPECT_TRUE(ScreenClean(aroundWindow, &wrong)) << "a compositor started mid-drag: " << wrong << " pixels left";
    drag("the compositor started again", true);
}

// A compositor that stops in the middle of a drag: from the next move the frame is inverted on
// the root, and the overlay's windows go down with the switch, for good.
TEST_F(CompositorFrameTest, ACompositorStoppedMidDragTakesTheOverlayDown) {
    MagnifierSession m(X(), Ini(true));
    Start(m);
    Press(m);
    MoveAndSeeFrame(m, 220, 200, true, "with the compositor");
    ASSERT_GT(bed_->overlayWindows(), 0);
    ASSERT_TRUE(bed_->stop(X()));
    // Without the compositor the screen is the root's own pattern, and no shadow.
    backdrop_ = Pattern(X());
    MoveAndSeeFrame(m, 260, 240, true, "the compositor stopped");
    EXPECT_EQ(bed_->overlayWindows(), 0) << "the overlay's windows after the switch to the root";
    X().buttonUp();
    ASSERT_TRUE(m.sync());
    int wrong = 0;
    EXPECT_TRUE(ScreenClean(window_, &wrong)) << "after the release: " << wrong << " pixels left";
    Press(m);
    MoveAndSeeFrame(m, 240, 220, true, "the next drag");
    X().buttonUp();
    ASSERT_TRUE(m.sync());
    EXPECT_TRUE(ScreenClean(window_, &wrong)) << "after the next drag: " << wrong << " pixels left";
    EXPECT_EQ(bed_->overlayWindows(), 0);
    ASSERT_TRUE(bed_->start(X()));
}

}  // namespace
