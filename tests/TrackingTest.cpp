// Dragging the focus point and following the pointer, through the real window with XTest
// input. The screen must never keep a mark of the frame once a drag is over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/MagnifierSession.h"
#include "tests/support/Messages.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/ScreenModel.h"
#include "tests/support/Scribbler.h"
#include "tests/support/XSession.h"

using testx::Area;
using testx::Geometry;
using testx::MagnifierSession;

namespace {

using TrackingTest = testx::ScreenTest;

std::string Ini(int factor, bool autoUpdate, bool noMouse, bool crosshair = true, bool grid = false) {
    std::ostringstream s;
    s << "[Settings]\nMagnify=" << factor << "\nAutoUpdate=" << autoUpdate << "\nNoMouse=" << noMouse
      << "\nCrosshair=" << crosshair << "\nGrid=" << grid << "\n";
    return s.str();
}

Area AreaOf(const Geometry& g) { return {g.x, g.y, g.width, g.height}; }

// The screen outside `spared` shows the root pattern and nothing else.
bool ScreenClean(testx::XSession& x, const Area& spared, std::string* where) {
    testx::Image screen = x.grabRoot(0, 0, x.screenWidth(), x.screenHeight());
    for (int y = 0; y < screen.height; ++y)
        for (int px = 0; px < screen.width; ++px)
            if (!spared.contains(px, y) && screen.at(px, y) != testx::XSession::patternPixel(px, y)) {
                *where = "mark at " + std::to_string(px) + "," + std::to_string(y);
                return false;
            }
    return true;
}

// With auto update on, a tick's frame flashes on the screen for the moment between its draw
// and its erase; only a mark that is still there on a second look is left behind.
bool ScreenStaysClean(testx::XSession& x, MagnifierSession& m, const Area& spared, std::string* where) {
    for (int look = 0; look < 3; ++look) {
        if (ScreenClean(x, spared, where)) return true;
        m.sync();
    }
    return false;
}

// The client area shows the zoom of the last capture. With auto update the program may
// capture again while the test looks, so any capture from just before to just after the look
// will do. Captures that saw the magnifier's own window show it, which the model does not
// know, so they are not checked.
bool ShowsLastCapture(MagnifierSession& m, const Area& window, const std::string& ini, int factor,
                      std::string* why) {
    bool grid = testx::IniValue(ini, "Grid") == "1";
    std::size_t before = m.grabs().size();
    testx::Image shown = m.grabClient();
    std::vector<Area> grabs = m.grabs();
    Geometry client = m.clientGeometry();
    if (before == 0) return true;
    for (std::size_t i = before - 1; i < grabs.size(); ++i)
        if (grabs[i].intersects(window) || grabs[i].width != client.width || grabs[i].height != client.height)
            return true;
    for (std::size_t i = before - 1; i < grabs.size(); ++i)
        if (testx::CountMismatches(shown, testx::ZoomedView(grabs[i], factor, true, grid), why) == 0) return true;
    *why = "the window does not show the last capture: " + *why;
    return false;
}

struct Rng {
    std::mt19937 engine;
    int in(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine); }
    bool chance(int percent) { return in(0, 99) < percent; }
};

unsigned SeedFromEnvironment(unsigned fallback) {
    const char* s = std::getenv("ORBISK_TRACKING_SEED");
    return s && *s ? static_cast<unsigned>(std::strtoul(s, nullptr, 10)) : fallback;
}

class RandomSession {
public:
    RandomSession(testx::XSession& x, unsigned seed) : x_(x), rng_{std::mt19937(seed)} {
        factor_ = rng_.in(1, 8);
        ini_ = Ini(factor_, rng_.chance(50), rng_.chance(50), rng_.chance(70), rng_.chance(50));
        m_ = std::make_unique<MagnifierSession>(x, ini_);
        m_->start();
        log_ << "settings " << ini_;
    }

    // Ends a drag in progress, so the last look sees the screen with no drag.
    void finish() {
        release();
        check();
    }

    void step() {
        int pick = rng_.in(0, 99);
        if (pick < 15) press();
        else if (pick < 55) move();
        else if (pick < 70) release();
        else if (pick < 76) tick();
        else if (pick < 82) resize();
        else if (pick < 86) toggleAutoUpdate();
        else if (pick < 89) toggleNoMouse();
        else if (pick < 95) minimise();
        else restore();
        if (::testing::Test::HasFatalFailure()) return;
        check();
    }

private:
    void check() {
        ASSERT_TRUE(m_->sync()) << log_.str();
        if (dragging_) return;
        Area window = iconic_ ? Area{} : AreaOf(x_.geometry(x_.topLevelOf(m_->top())));
        std::string why;
        ASSERT_TRUE(ScreenStaysClean(x_, *m_, window, &why)) << why << "\n" << log_.str();
        if (!iconic_) {
            ASSERT_TRUE(ShowsLastCapture(*m_, window, ini_, factor_, &why)) << why << "\n" << log_.str();
        }
    }

    void press() {
        if (dragging_ || iconic_) return;
        Geometry c = m_->clientGeometry();
        int px = c.x + rng_.in(0, c.width - 1), py = c.y + rng_.in(0, c.height - 1);
        log_ << "press " << px << "," << py << "\n";
        x_.movePointer(px, py);
        x_.buttonDown();
        dragging_ = true;
    }

    void move() {
        int w = x_.screenWidth(), h = x_.screenHeight();
        int px = rng_.in(0, w - 1), py = rng_.in(0, h - 1);
        if (rng_.chance(30)) {  // into a corner, or as near as the test's aim lands
            px = rng_.chance(50) ? rng_.in(0, 3) : w - 1 - rng_.in(0, 3);
            py = rng_.chance(50) ? rng_.in(0, 3) : h - 1 - rng_.in(0, 3);
        } else if (!iconic_ && rng_.chance(30)) {  // over the window itself
            Geometry c = m_->clientGeometry();
            px = c.x + rng_.in(0, c.width - 1), py = c.y + rng_.in(0, c.height - 1);
        }
        log_ << "move " << px << "," << py << "\n";
        x_.movePointer(px, py);
    }

    void release() {
        if (!dragging_) return;
        log_ << "release\n";
        x_.buttonUp();
        dragging_ = false;
    }

    void tick() {
        log_ << "tick\n";
        std::size_t ticks = m_->messages(kWmTimer).size();
        ASSERT_TRUE(m_->waitFor([&] { return m_->messages(kWmTimer).size() >= ticks + 2; })) << log_.str();
    }

    void resize() {
        if (dragging_ || iconic_) return;
        int w = rng_.in(120, 480), h = rng_.in(90, 360);
        log_ << "resize " << w << "x" << h << "\n";
        Geometry top = x_.geometry(m_->top()), c = m_->clientGeometry();
        x_.resizeClient(m_->top(), top.width + (w - c.width), top.height + (h - c.height));
        // The window manager may adjust the size; what counts is that the program has seen it.
        m_->waitFor([&] {
            Geometry now = m_->clientGeometry();
            return now.width == w && now.height == h;
        }, std::chrono::seconds(2));
    }

    // Through the View menu. Opened during a drag, the menu takes the grab: the drag ends.
    void toggleAutoUpdate() {
        if (iconic_) return;
        log_ << "toggle auto update\n";
        std::size_t lost = m_->messages(kWmCaptureChanged).size();
        x_.keyTap("v", {"Alt_L"});
        if (dragging_) {
            ASSERT_TRUE(m_->waitFor([&] { return m_->messages(kWmCaptureChanged).size() > lost; })) << log_.str();
            x_.buttonUp();
            dragging_ = false;
        }
        x_.keyTap("a");
    }

    // Through the Preferences dialog: its fourth control.
    void toggleNoMouse() {
        if (iconic_ || dragging_) return;
        log_ << "toggle NoMouse\n";
        x_.keyTap("e", {"Alt_L"});
        x_.keyTap("p");
        unsigned long dialog = 0;
        ASSERT_TRUE(m_->waitFor([&] { return (dialog = x_.findWindowByName("Orbisk Preferences")) != 0; }))
            << log_.str();
        for (const char* key : {"Tab", "Tab", "Tab", "space", "Return"}) x_.keyTap(key);
        ASSERT_TRUE(m_->waitFor([&] { return !x_.geometry(dialog).mapped; })) << log_.str();
    }

    void minimise() {
        if (iconic_) return;
        log_ << "minimise\n";
        std::size_t lost = m_->messages(kWmCaptureChanged).size();
        x_.iconify(m_->top());
        ASSERT_TRUE(m_->waitFor([&] { return !x_.geometry(m_->top()).mapped; })) << log_.str();
        iconic_ = true;
        if (dragging_) {
            // The grab goes with the window; the drag must end and leave nothing behind.
            ASSERT_TRUE(m_->waitFor([&] { return m_->messages(kWmCaptureChanged).size() > lost; })) << log_.str();
            x_.buttonUp();
            dragging_ = false;
        }
    }

    void restore() {
        if (!iconic_) return;
        log_ << "restore\n";
        x_.restore(m_->top());
        ASSERT_TRUE(m_->waitFor([&] { return x_.geometry(m_->client()).mapped; })) << log_.str();
        iconic_ = false;
    }

    testx::XSession& x_;
    Rng rng_;
    int factor_ = 1;
    std::string ini_;
    std::unique_ptr<MagnifierSession> m_;
    std::ostringstream log_;
    bool dragging_ = false;
    bool iconic_ = false;
};

// Any seed can be replayed: ORBISK_TRACKING_SEED=<seed> tracking_test.
TEST_F(TrackingTest, RandomDragsTicksAndResizesLeaveNoMark) {
    std::vector<unsigned> seeds = {11, 29, 47, 83};
    if (std::getenv("ORBISK_TRACKING_SEED")) seeds = {SeedFromEnvironment(0)};
    for (unsigned seed : seeds) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " (ORBISK_TRACKING_SEED=" + std::to_string(seed) + ")");
        RandomSession session(X(), seed);
        for (int i = 0; i < 40 && !HasFatalFailure(); ++i) session.step();
        if (!HasFatalFailure()) session.finish();
        X().buttonUp();
        if (HasFatalFailure()) return;
    }
}

// Where a capture of the client's size lands for focus (px, py), kept on the screen.
Area CaptureAround(testx::XSession& x, const Geometry& client, int px, int py) {
    int left = std::clamp(px - client.width / 2, 0, x.screenWidth() - client.width);
    int top = std::clamp(py - client.height / 2, 0, x.screenHeight() - client.height);
    return {left, top, client.width, client.height};
}

// A press in the client area and a first move, which draws the drag's frame.
void StartDrag(testx::XSession& x, MagnifierSession& m, int toX, int toY) {
    Geometry c = m.clientGeometry();
    x.movePointer(c.x + c.width / 2, c.y + c.height / 2);
    x.buttonDown();
    x.movePointer(toX, toY);
    ASSERT_TRUE(m.sync());
}

TEST_F(TrackingTest, PressAndReleaseWithoutAMoveCapturesNothing) {
    MagnifierSession m(X(), Ini(2, false, true));
    m.start();
    Geometry c = m.clientGeometry();
    X().movePointer(c.x + 10, c.y + 10);
    ASSERT_TRUE(m.sync());
    std::size_t grabs = m.grabs().size();
    int paints = m.paints();
    X().buttonDown();
    X().buttonUp();
    ASSERT_TRUE(m.sync());
    // The server may queue XTest's buttons behind the sync's pings; the repaint marks the release.
    EXPECT_TRUE(m.waitFor([&] { return m.paints() > paints; })) << "the existing image is painted again";
    EXPECT_EQ(m.grabs().size(), grabs) << "no capture";
    std::string where;
    EXPECT_TRUE(ScreenClean(X(), AreaOf(X().geometry(X().topLevelOf(m.top()))), &where)) << where;
    EXPECT_FALSE(X().cursorImage().blank()) << "the arrow is back";
}

TEST_F(TrackingTest, NoMouseHidesThePointerForTheWholeDrag) {
    struct Case {
        const char* why;
        bool noMouse;
    };
    for (const Case& c : {Case{"NoMouse on: hidden while dragging", true}, Case{"NoMouse off: always shown", false}}) {
        MagnifierSession m(X(), Ini(2, false, c.noMouse));
        m.start();
        StartDrag(X(), m, 100, 900);  // far from the window: the grab carries the cursor there
        EXPECT_EQ(X().cursorImage().blank(), c.noMouse) << c.why;
        X().buttonUp();
        ASSERT_TRUE(m.sync());
        EXPECT_FALSE(X().cursorImage().blank()) << c.why << ": the arrow after the release";
    }
}

TEST_F(TrackingTest, TheFrameStaysOnTheScreenInEveryCorner) {
    MagnifierSession m(X(), Ini(2, false, false, true));
    m.start();
    Geometry c = m.clientGeometry();
    int w = X().screenWidth(), h = X().screenHeight();
    struct Case {
        const char* why;
        int px, py;
    };
    const Case cases[] = {
        {"top left", 0, 0}, {"top right", w - 1, 0}, {"bottom left", 0, h - 1}, {"bottom right", w - 1, h - 1}};
    Area window = AreaOf(X().geometry(X().topLevelOf(m.top())));
    X().movePointer(c.x + c.width / 2, c.y + c.height / 2);
    X().buttonDown();
    for (const Case& k : cases) {
        X().movePointer(k.px, k.py);
        ASSERT_TRUE(m.sync());
        Area frame = CaptureAround(X(), c, k.px, k.py);
        ASSERT_EQ(m.grabs().back(), frame) << k.why;
        // Every pixel around the frame, off the window: inverted exactly where the dotted
        // outline and the crosshair on the frame's centre pass.
        Area around{std::max(frame.x - 8, 0), std::max(frame.y - 8, 0), 0, 0};
        around.width = std::min(frame.x + frame.width + 8, w) - around.x;
        around.height = std::min(frame.y + frame.height + 8, h) - around.y;
        testx::Image screen = X().grabRoot(around.x, around.y, around.width, around.height);
        int wrong = 0;
        for (int y = 0; y < around.height; ++y)
            for (int x = 0; x < around.width; ++x) {
                int sx = around.x + x, sy = around.y + y;
                if (window.contains(sx, sy)) continue;
                std::uint32_t plain = testx::XSession::patternPixel(sx, sy);
                bool inverted = testx::FrameInversions(frame, true, sx, sy) % 2 == 1;
                wrong += screen.at(x, y) != (inverted ? plain ^ 0xFFFFFFu : plain);
            }
        EXPECT_EQ(wrong, 0) << k.why;
    }
    X().buttonUp();
    ASSERT_TRUE(m.sync());
    std::string where;
    EXPECT_TRUE(ScreenClean(X(), window, &where)) << where;
}

TEST_F(TrackingTest, AfterADragAResizeCapturesWhereTheDragEnded) {
    MagnifierSession m(X(), Ini(3, false, false));
    m.start();
    StartDrag(X(), m, 300, 250);
    X().movePointer(320, 260);
    X().buttonUp();
    // The program reads the pointer when it handles a move, so the release must be handled
    // before the pointer leaves.
    ASSERT_TRUE(m.sync());
    X().movePointer(1100, 900);
    ASSERT_TRUE(m.sync());
    Geometry top = X().geometry(m.top()), c = m.clientGeometry();
    X().resizeClient(m.top(), top.width + 40, top.height + 30);
    ASSERT_TRUE(m.waitFor([&] { return m.clientGeometry().width == c.width + 40; }));
    ASSERT_TRUE(m.sync());
    EXPECT_EQ(m.grabs().back(), CaptureAround(X(), m.clientGeometry(), 320, 260));
}

TEST_F(TrackingTest, AutoUpdateFollowsThePointerOnEveryTickAndOffDoesNothing) {
    {
        MagnifierSession m(X(), Ini(2, true, false));
        m.start();
        Geometry c = m.clientGeometry();
        const std::pair<int, int> spots[] = {{200, 150}, {c.x + 20, c.y + 20}, {1200, 1000}};
        for (auto [px, py] : spots) {
            X().movePointer(px, py);
            Area want = CaptureAround(X(), c, px, py);
            EXPECT_TRUE(m.waitFor([&] { return m.grabs().back() == want; }))
                << "follows to " << px << "," << py << ", also over its own window";
        }
        // The pointer stays put: each tick captures again.
        std::size_t grabs = m.grabs().size(), ticks = m.messages(kWmTimer).size();
        ASSERT_TRUE(m.waitFor([&] { return m.messages(kWmTimer).size() >= ticks + 3; }));
        EXPECT_GE(m.grabs().size(), grabs + 2);
    }
    MagnifierSession m(X(), Ini(2, false, false));
    m.start();
    ASSERT_TRUE(m.sync());
    std::size_t lines = m.trace().size(), ticks = m.messages(kWmTimer).size();
    X().movePointer(200, 150);
    ASSERT_TRUE(m.waitFor([&] { return m.messages(kWmTimer).size() >= ticks + 5; }));
    for (std::size_t i = lines; i < m.trace().size(); ++i)
        EXPECT_TRUE(m.trace()[i].starts_with("msg ")) << "a tick did something: " << m.trace()[i];
}

TEST_F(TrackingTest, FollowingOnAStillScreenPutsNothingUntilSomethingChanges) {
    // The grid's lines are part of the picture that is left alone.
    MagnifierSession m(X(), Ini(4, true, false, true, true));
    m.start();
    Geometry c = m.clientGeometry();
    Area window = AreaOf(X().geometry(X().topLevelOf(m.top())));
    // A corner away from the window, so that its own picture is not part of what it shows.
    Area capture{};
    for (auto [px, py] : {std::pair{0, 0}, {X().screenWidth(), 0}, {0, X().screenHeight()},
                          {X().screenWidth(), X().screenHeight()}}) {
        capture = CaptureAround(X(), c, px, py);
        if (!capture.intersects(window)) {
            X().movePointer(px, py);
            break;
        }
    }
    ASSERT_FALSE(capture.intersects(window));
    ASSERT_TRUE(m.waitFor([&] { return m.grabs().back() == capture; }));
    auto ticks = [&] { return m.messages(kWmTimer).size(); };
    auto quietFor = [&](std::size_t n) {
        int puts = m.puts(), paints = m.paints();
        std::size_t from = ticks();
        m.waitFor([&] { return ticks() >= from + n; });
        bool quiet = m.puts() == puts && m.paints() >= paints + static_cast<int>(n) - 2;
        if (!quiet) ADD_FAILURE() << m.puts() - puts << " puts, " << m.paints() - paints << " paints in " << n << " ticks";
        return quiet;
    };
    // What the window shows: the zoom of the pattern, and of `drawn` where it was filled.
    const int w = c.width, h = c.height, sw = w / 4, sh = h / 4, sx = w / 2 - sw / 2, sy = h / 2 - sh / 2;
    Area drawn{};
    const std::uint32_t colour = 0x2468AC;
    testx::Expectation pattern = testx::ZoomedView(capture, 4, true, true);
    auto shown = [&](int x, int y) -> std::uint32_t {
        int fromX = capture.x + sx + x * sw / w, fromY = capture.y + sy + y * sh / h;
        return x % 4 && y % 4 && drawn.contains(fromX, fromY) ? colour : pattern(x, y);
    };
    auto showsIt = [&] {
        std::string first;
        return testx::CountMismatches(m.grabClient(), shown, &first) == 0;
    };
    m.waitFor([&] { return ticks() >= 3; });
    EXPECT_TRUE(quietFor(10)) << "ticks on a still screen put the same picture again";
    EXPECT_TRUE(showsIt());

    testx::Scribbler others(1);
    struct Step {
        const char* why;
        std::function<void()> deed;
        bool shows;  // something new to show
    };
    const Step steps[] = {
        {"another client draws in the part shown",
         [&] {
             drawn = {capture.x + w / 2 - 6, capture.y + h / 2 - 4, 12, 8};
             others.fillRect(drawn, colour);
         },
         true},
        {"the same drawn again: damage, but nothing new", [&] { others.fillRect(drawn, colour); }, false},
        {"a window over the magnifier goes away: the exposed pixels must come back",
         [&] {
             others.cover({c.x + 10, c.y + 10, w / 2, h / 2}, 0xFF0000);
             others.clear();
         },
         true},
    };
    for (const Step& step : steps) {
        int puts = m.puts();
        step.deed();
        if (step.shows) {
            EXPECT_TRUE(m.waitFor([&] { return m.puts() > puts && showsIt(); })) << step.why;
        }
        EXPECT_TRUE(quietFor(10)) << step.why << ": then nothing again";
        EXPECT_TRUE(showsIt()) << step.why;
    }
    X().paintRootPattern();
}

TEST_F(TrackingTest, ALostGrabEndsTheDragAndBringsThePointerBack) {
    MagnifierSession m(X(), Ini(2, false, true));
    m.start();
    StartDrag(X(), m, 150, 800);
    ASSERT_TRUE(X().cursorImage().blank());
    std::size_t lost = m.messages(kWmCaptureChanged).size();
    X().iconify(m.top());
    ASSERT_TRUE(m.waitFor([&] { return m.messages(kWmCaptureChanged).size() > lost; }));
    ASSERT_TRUE(m.sync());
    std::string where;
    EXPECT_TRUE(ScreenClean(X(), Area{}, &where)) << where;
    EXPECT_FALSE(X().cursorImage().blank());
    X().buttonUp();
    // Moves after the lost grab start nothing.
    std::size_t grabs = m.grabs().size();
    X().movePointer(600, 600);
    ASSERT_TRUE(m.sync());
    EXPECT_EQ(m.grabs().size(), grabs);
}

}  // namespace
