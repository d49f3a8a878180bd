// The magnifier on a Wayland desktop (scripts/with-xvfb --wayland): its picture comes through
// the screen-cast portal, checked against a known background that X clients cannot read; the
// monitor chosen is kept, and a user may take their time choosing it; auto update follows what
// X knows of the pointer, and idles on a still screen; a cast that dies comes back; and without
// a picture the window says why, once on standard error and in its picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "res/resource.h"
#include "tests/support/ClipboardReader.h"
#include "tests/support/MagnifierSession.h"
#include "tests/support/Messages.h"
#include "tests/support/OrbiskProcess.h"
#include "tests/support/RepaintingWindow.h"
#include "tests/support/ScreenModel.h"
#include "tests/support/WaylandDesktop.h"
#include "tests/support/WindowProbes.h"
#include "tests/support/XSession.h"

using testx::Area;
using testx::Geometry;
using testx::Image;
using testx::MagnifierSession;

namespace {

constexpr unsigned kCopy = ID_EDIT_COPY_TO_CLIPBOARD;
constexpr unsigned kAutoUpdate = ID_VIEW_AUTO_UPDATE;

class WaylandCaptureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        x_ = std::make_unique<testx::XSession>();
        desktop_ = std::make_unique<testx::WaylandDesktop>();
        desktop_->showPatternBackground();
    }
    static void TearDownTestSuite() {
        desktop_.reset();
        x_.reset();
    }
    // The compositor draws the cursor into the frames: keep it in a corner no test looks at.
    void SetUp() override { desktop_->movePointer(1279, 1023); }

    static testx::XSession& X() { return *x_; }
    static testx::WaylandDesktop& Desktop() { return *desktop_; }

private:
    static inline std::unique_ptr<testx::XSession> x_;
    static inline std::unique_ptr<testx::WaylandDesktop> desktop_;
};

std::string Settings(int factor) {
    return "[Settings]\nMagnify=" + std::to_string(factor) + "\nCenterZoom=1\nGrid=0\n";
}

// The client-sized area centred on (x, y), as the program captures it (away from the edges).
Area CaptureAround(MagnifierSession& m, int x, int y) {
    Geometry c = m.clientGeometry();
    return {x - c.width / 2, y - c.height / 2, c.width, c.height};
}

// Out of the way of the captures at the screen's centre, which a new window covers: in the
// top-left corner, or as near as the compositor lets it (mutter keeps a title bar on the screen).
void StartInTheCorner(testx::XSession& x, testx::WaylandDesktop& desktop, MagnifierSession& m) {
    m.start();
    desktop.moveWindow(m.top(), 0, 0);
    if (!x.waitUntil([&] {
            Geometry g = x.geometry(m.top());
            return g.x == 0 && g.y >= 0 && g.y < 64;
        }))
        throw std::runtime_error("the window did not move to the corner");
}

Image ShownClient(testx::WaylandDesktop& desktop, MagnifierSession& m) {
    Geometry c = m.clientGeometry();
    return desktop.area(c.x, c.y, c.width, c.height);
}

std::string Text(const Area& a) {
    return std::to_string(a.x) + "," + std::to_string(a.y) + " " + std::to_string(a.width) + "x" + std::to_string(a.height);
}

// An X window moved to (x, y) of the desktop, once the compositor has put it there.
bool PlaceWindow(testx::XSession& x, testx::WaylandDesktop& desktop, unsigned long window, int left, int top) {
    desktop.moveWindow(window, left, top);
    return x.waitUntil([&] {
        Geometry g = x.geometry(window);
        return g.x == left && g.y == top;
    });
}

// The stream's frames come only when the compositor repaints, so the program's latest frame
// can be older than the screen: each refresh paints, which brings the next frame. And a paint
// reaches the screen a moment after the program has handled the key, so the picture counts
// as shown only when two refreshes in a row give it.
// Where the picture lies on a monitor with nothing else to repaint, `poke` moves something there.
bool RefreshUntil(testx::XSession& x, testx::WaylandDesktop& desktop, MagnifierSession& m,
                  const testx::Expectation& expected, std::string* first,
                  std::chrono::milliseconds deadline = std::chrono::seconds(10), const std::function<void()>& poke = {}) {
    int inARow = 0;
    return m.waitFor([&] {
        if (poke) poke();
        x.keyTap("F5");
        bool right = m.sync() && testx::CountMismatches(ShownClient(desktop, m), expected, first) == 0;
        inARow = right ? inARow + 1 : 0;
        return inARow == 2;
    }, deadline);
}

// The box the window draws over its picture while the cast gives none: its dark grey, with
// white letters in it.
bool ShowsNotice(const Image& client) {
    int box = 0, letters = 0;
    for (std::uint32_t p : client.pixels) {
        box += (p & 0xffffff) == 0x303030;
        letters += (p & 0xffffff) == 0xffffff;
    }
    return box > 1000 && letters > 50;
}

testx::Expectation PatternAt(const testx::XSession& x, const Area& a) { return testx::Zoomed(x, a, 0, 0, a.width, a.height, 0); }

// The screen outside the window, as the compositor shows it, against the background. Mutter
// frames X windows: its title bar, invisible borders and shadow are spared too. Where outputs
// leave the desktop's box bare, `outside` names it: black there.
bool BackgroundAroundWindow(testx::XSession& x, testx::WaylandDesktop& desktop, unsigned long top, std::string* first,
                            int width = testx::WaylandDesktop::kWidth, Area outside = {}) {
    Image shown = desktop.area(0, 0, width, testx::WaylandDesktop::kHeight);
    Geometry window = x.geometry(top);
    Area spare{window.x - 2, window.y - 22, window.width + 4, window.height + 44};
    if (desktop.isGnome()) {
        Geometry frame = x.geometry(x.topLevelOf(top));
        constexpr int kShadow = 24;
        spare = {frame.x - kShadow, frame.y - kShadow, frame.width + 2 * kShadow, frame.height + 2 * kShadow};
    }
    int bad = testx::CountMismatches(shown, [&](int x, int y) {
        if (outside.contains(x, y)) return 0u;
        return spare.contains(x, y) ? shown.at(x, y) : testx::XSession::patternPixel(x, y);
    }, first);
    return bad == 0;
}

// The lines of one [section] of an INI text.
std::string Section(const std::string& ini, const std::string& name) {
    std::istringstream in(ini);
    std::string out;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.front() == '[') inside = line == "[" + name + "]";
        else if (inside) out += line + "\n";
    }
    return out;
}

int Lines(const std::string& text) {
    std::istringstream in(text);
    int n = 0;
    for (std::string line; std::getline(in, line);) n += !line.empty();
    return n;
}

// The trace's lines from `from` on that start with `what`.
int Traced(const MagnifierSession& m, const char* what, std::size_t from) {
    std::vector<std::string> lines = m.trace();
    int n = 0;
    for (std::size_t i = from; i < lines.size(); ++i) n += lines[i].rfind(what, 0) == 0;
    return n;
}

// A menu's item chosen with the keys, once the program has heard the command.
bool Choose(testx::XSession& x, MagnifierSession& m, const char* popup, const char* item, unsigned id) {
    std::size_t from = m.messages(kWmCommand).size();
    x.keyTap(popup, {"Alt_L"});
    x.keyTap(item);
    std::string command = " " + std::to_string(id) + " ";
    return m.waitFor([&] {
        std::vector<std::string> commands = m.messages(kWmCommand);
        return std::any_of(commands.begin() + static_cast<std::ptrdiff_t>(std::min(from, commands.size())), commands.end(),
                           [&](const std::string& l) { return l.find(command) != std::string::npos; });
    }) && m.sync();
}

// Auto update with the pointer over an X window, where X hears of it: the capture around it
// once a tick took it there.
bool FollowsThePointerOver(testx::XSession& x, testx::WaylandDesktop& desktop, MagnifierSession& m,
                           const testx::FocusWindow& under, Area* capture) {
    if (!PlaceWindow(x, desktop, under.id(), 600, 400)) return false;
    *capture = CaptureAround(m, 800, 550);
    return m.waitFor([&] {
        desktop.movePointer(800, 550);
        std::vector<Area> grabs = m.grabs();
        return m.sync() && !grabs.empty() && grabs.back() == *capture;
    });
}

// What the ticks from `mark` on did with the frames the stream took.
struct Ticks {
    int ticks = 0, frameless = 0;  // all of them, and those with no frame taken since the tick before
    int readsOfNothingNew = 0;     // reads with no frame taken since the read before
    int putsOfNothingRead = 0;     // puts at a tick that read nothing
};

Ticks TicksFrom(const std::vector<std::string>& trace, std::size_t mark) {
    auto is = [&](std::size_t i, const char* what) { return trace[i].rfind(what, 0) == 0; };
    // A frame taken before the mark may be read by the first tick after it.
    int unread = 0;
    for (std::size_t i = 0; i < mark && i < trace.size(); ++i) unread = is(i, "read ") ? 0 : unread + is(i, "frame ");
    Ticks t;
    bool framed = true, read = false;
    for (std::size_t i = mark; i < trace.size(); ++i) {
        if (is(i, "frame ")) {
            ++unread;
            framed = true;
        } else if (is(i, "grab ")) {
            ++t.ticks;
            t.frameless += !framed;
            framed = read = false;
        } else if (is(i, "read ")) {
            t.readsOfNothingNew += unread == 0;
            unread = 0;
            read = true;
        } else if (is(i, "put ")) {
            t.putsOfNothingRead += !read;
        }
    }
    return t;
}

// Once the picture has settled (put when the capture came, and the compositor's repaints
// since), a tick with no new frame reads nothing and puts nothing. Frames still come on a still
// screen: each put shows in the next frame, and a compositor under load sends those of a
// window's move late. Each is read once, and put where it changed the capture.
void ExpectIdle(MagnifierSession& m) {
    auto ticksFrom = [&](std::size_t from, int ticks) {
        return m.waitFor([&] { return Traced(m, "grab ", from) >= ticks; });
    };
    std::size_t mark = 0;
    ASSERT_TRUE(m.waitFor([&] {
        mark = m.trace().size();
        return ticksFrom(mark, 10) && Traced(m, "put ", mark) == 0;
    }));
    mark = m.trace().size();
    ASSERT_TRUE(ticksFrom(mark, 50));
    // One look at the trace, so that no read is counted without the frame before it.
    Ticks t = TicksFrom(m.trace(), mark);
    EXPECT_EQ(t.readsOfNothingNew, 0) << "of " << t.ticks << " ticks";
    EXPECT_EQ(t.putsOfNothingRead, 0) << "of " << t.ticks << " ticks";
    // Else the check above would hold for reads at every tick.
    EXPECT_GE(t.frameless, t.ticks / 2) << "frames came at " << t.ticks - t.frameless << " of " << t.ticks << " ticks";
}

// Presses the button over the window's middle, as a drag starts. The compositor moves the
// window's surface only once the client has answered, so the pointer may first land on the
// background: it is nudged until the window has heard `moves` moves. Gives the client area,
// none when the window heard nothing or the program did not answer after the press.
std::optional<Geometry> PressOnTheWindow(testx::WaylandDesktop& desktop, MagnifierSession& m, std::size_t moves = 1) {
    Geometry client = m.clientGeometry();
    int nudge = 0;
    if (!m.waitFor([&] {
            desktop.movePointer(client.x + client.width / 2 + (++nudge % 2), client.y + client.height / 2);
            return m.sync() && m.messages(kWmMouseMove).size() >= moves;
        }))
        return std::nullopt;
    desktop.press();
    if (!m.sync()) return std::nullopt;
    return client;
}

}  // namespace

TEST_F(WaylandCaptureTest, PictureIsTheBackgroundPixelForPixelAtEachFactor) {
    for (int factor : {1, 4, 16}) {
        SCOPED_TRACE("factor " + std::to_string(factor));
        MagnifierSession m(X(), Settings(factor));
        StartInTheCorner(X(), Desktop(), m);
        Area capture = CaptureAround(m, X().screenWidth() / 2, X().screenHeight() / 2);
        std::string first;
        EXPECT_TRUE(RefreshUntil(X(), Desktop(), m, testx::ZoomedView(X(), capture, factor, true, false), &first)) << first;
        EXPECT_EQ(m.process().stderrText(), "");
    }
}

TEST_F(WaylandCaptureTest, DragAcrossTheDesktopFollowsThePointerShowsTheFrameAndLeavesNoMark) {
    MagnifierSession m(X(), Settings(1) + "Crosshair=1\n");
    StartInTheCorner(X(), Desktop(), m);
    // The frame's pixels are the inverse of the program's latest frame: wait until that shows
    // the window's move, as a user's screen has settled before a drag (see the README's limits).
    std::string first;
    Area centre = CaptureAround(m, X().screenWidth() / 2, X().screenHeight() / 2);
    ASSERT_TRUE(RefreshUntil(X(), Desktop(), m, testx::ZoomedView(X(), centre, 1, true, false), &first)) << first;
    std::optional<Geometry> pressed = PressOnTheWindow(Desktop(), m);
    ASSERT_TRUE(pressed);
    const Geometry client = *pressed;
    // Over the background, a Wayland surface: X learns of these moves only through the grab.
    const testx::Point path[] = {{client.x + client.width + 40, client.y + 60}, {700, 300}, {600, 500}};
    for (testx::Point p : path) Desktop().movePointer(p.x, p.y);
    Area capture = CaptureAround(m, 600, 500);
    // The compositor may draw its cursor into the frames: its 24 x 24 image, with a shadow and a
    // hot spot a few pixels in, is spared.
    Area cursor{600 - capture.x - 4, 500 - capture.y - 4, 32, 32};
    // A hand on the mouse never stops quite still; each step paints, which brings a newer frame
    // (see RefreshUntil).
    int inARow = 0;
    EXPECT_TRUE(m.waitFor([&] {
        Desktop().movePointer(601, 500);
        Desktop().movePointer(600, 500);
        if (!m.sync()) return false;
        Image shown = ShownClient(Desktop(), m);
        bool right = testx::CountMismatches(shown, [&](int x, int y) {
            return cursor.contains(x, y) ? shown.at(x, y) : testx::XSession::patternPixel(capture.x + x, capture.y + y);
        }, &first) == 0;
        inARow = right ? inARow + 1 : 0;
        return inARow == 2;
    })) << first;
    // The frame, outline and crosshair, over the desktop's own surfaces; the root window that
    // it is drawn on elsewhere is not shown here.
    Area around{capture.x - 1, capture.y - 1, capture.width + 2, capture.height + 2};
    Area pointer{600 - 4, 500 - 4, 32, 32};
    EXPECT_TRUE(m.waitFor([&] {
        Image shown = Desktop().area(around.x, around.y, around.width, around.height);
        return testx::CountMismatches(shown, [&](int x, int y) {
            int sx = around.x + x, sy = around.y + y;
            if (pointer.contains(sx, sy)) return shown.at(x, y);
            std::uint32_t p = testx::XSession::patternPixel(sx, sy);
            return testx::FrameInversions(capture, true, sx, sy) % 2 ? p ^ 0x00ffffffu : p;
        }, &first) == 0;
    })) << first;
    Desktop().release();
    ASSERT_TRUE(m.sync());
    EXPECT_TRUE(m.waitFor([&] { return BackgroundAroundWindow(X(), Desktop(), m.top(), &first); })) << first;
    // The picture the drag left holds none of the frame's pixels, which the stream's later
    // frames still showed while it was read.
    EXPECT_TRUE(m.waitFor([&] {
        Image shown = ShownClient(Desktop(), m);
        return testx::CountMismatches(shown, [&](int x, int y) {
            return cursor.contains(x, y) ? shown.at(x, y) : testx::XSession::patternPixel(capture.x + x, capture.y + y);
        }, &first) == 0;
    })) << first;
}

// Auto update asks X where the pointer is: right over X windows; over the desktop's own
// surfaces XWayland hears nothing, so the picture stays where the pointer left the last X
// window. Where the portal sends the pointer with the frames (GNOME's), it follows there too.
TEST_F(WaylandCaptureTest, AutoUpdateFollowsThePointerOverXWindowsAndWhereTheFramesTellIt) {
    MagnifierSession m(X(), Settings(1) + "AutoUpdate=1\n");
    StartInTheCorner(X(), Desktop(), m);
    testx::FocusWindow other(0, 0, 400, 300);
    ASSERT_TRUE(PlaceWindow(X(), Desktop(), other.id(), 600, 400));
    auto lastGrab = [&] {
        std::vector<Area> grabs = m.grabs();
        return grabs.empty() ? Area{} : grabs.back();
    };
    for (testx::Point p : {testx::Point{700, 500}, testx::Point{900, 600}}) {
        SCOPED_TRACE("over the X window at " + std::to_string(p.x) + "," + std::to_string(p.y));
        // Again each round: the compositor may not have placed the window under the first one.
        EXPECT_TRUE(m.waitFor([&] {
            Desktop().movePointer(p.x, p.y);
            return m.sync() && lastGrab() == CaptureAround(m, p.x, p.y);
        }));
    }
    Desktop().movePointer(300, 800);
    std::size_t before = m.grabs().size();
    if (Desktop().isGnome()) {
        EXPECT_TRUE(m.waitFor([&] { return lastGrab() == CaptureAround(m, 300, 800); })) << "over the desktop";
        return;
    }
    ASSERT_TRUE(m.waitFor([&] { return m.grabs().size() >= before + 5; }));
    EXPECT_EQ(lastGrab(), CaptureAround(m, 900, 600));
}

TEST_F(WaylandCaptureTest, CopyPutsTheUnmagnifiedAreaOnTheClipboard) {
    MagnifierSession m(X(), Settings(4));
    StartInTheCorner(X(), Desktop(), m);
    Area capture = CaptureAround(m, X().screenWidth() / 2, X().screenHeight() / 2);
    std::string first;
    ASSERT_TRUE(RefreshUntil(X(), Desktop(), m, testx::ZoomedView(X(), capture, 4, true, false), &first)) << first;
    X().keyTap("e", {"Alt_L"});
    X().keyTap("c");
    // The menu's Copy, as the program numbers it.
    std::string copy = " " + std::to_string(kCopy) + " ";
    ASSERT_TRUE(m.waitFor([&] {
        std::vector<std::string> commands = m.messages(kWmCommand);
        return std::any_of(commands.begin(), commands.end(), [&](const std::string& l) { return l.find(copy) != std::string::npos; });
    }) && m.sync());
    std::optional<std::string> png = testx::ReadClipboard("image/png");
    ASSERT_TRUE(png);
    std::optional<Image> copied = testx::DecodeImage(*png);
    ASSERT_TRUE(copied);
    ASSERT_EQ(copied->width, capture.width);
    ASSERT_EQ(copied->height, capture.height);
    EXPECT_EQ(testx::CountMismatches(*copied, PatternAt(X(), capture), &first), 0) << first;
}

// The portal keeps the user's choice under a token, kept beside the settings and never among
// them; the next start passes it, and the portal, recognising it, hands the same one back (an
// unknown token would get a new one).
TEST_F(WaylandCaptureTest, TheChoiceOfMonitorIsKeptOutsideTheSettings) {
    std::string ini = Settings(2), token;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        MagnifierSession m(X(), ini);
        StartInTheCorner(X(), Desktop(), m);
        std::string kept;
        EXPECT_TRUE(m.waitFor([&] {
            ini = m.readIni();
            kept = testx::IniValue(Section(ini, "ScreenCast"), "RestoreToken");
            return !kept.empty();
        })) << ini;
        if (run > 0) {
            EXPECT_EQ(kept, token);
        }
        // The cast whole before the program goes: one cut short keeps the grant from the next.
        Area capture = CaptureAround(m, X().screenWidth() / 2, X().screenHeight() / 2);
        std::string first;
        EXPECT_TRUE(RefreshUntil(X(), Desktop(), m, testx::ZoomedView(X(), capture, 2, true, false), &first)) << first;
        EXPECT_EQ(testx::IniValue(Section(ini, "Settings"), "RestoreToken"), "") << ini;
        EXPECT_EQ(m.process().stderrText(), "");
        token = kept;
    }
}

// One line on standard error, naming the session and why; the window says so in its picture
// and runs on.
void ExpectOneWarningAndRunning(testx::WaylandDesktop& desktop, MagnifierSession& m, const std::string& why) {
    m.start();
    ASSERT_TRUE(m.waitFor([&] { return !m.process().stderrText().empty(); }));
    EXPECT_TRUE(m.waitFor([&] { return ShowsNotice(ShownClient(desktop, m)); }));
    ASSERT_TRUE(m.sync());
    std::string err = m.process().stderrText();
    EXPECT_EQ(Lines(err), 1) << err;
    EXPECT_NE(err.find("Wayland"), std::string::npos) << err;
    EXPECT_NE(err.find(why), std::string::npos) << err;
    EXPECT_TRUE(m.process().running());
}

TEST_F(WaylandCaptureTest, WithoutAPortalItWarnsOnceAndRuns) {
    MagnifierSession m(X(), Settings(2));
    // No session bus at all: no portal can answer.
    m.setEnvironment("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    ExpectOneWarningAndRunning(Desktop(), m, "no session bus");
}

// Mutter's XWayland admits only clients that bring its authorisation: without it the one line
// says that, not that an X11 session is missing.
TEST_F(WaylandCaptureTest, WithoutTheAuthorisationItSaysWhatFailed) {
    if (!Desktop().isGnome()) GTEST_SKIP() << "this desktop's XWayland asks for no authorisation";
    testx::OrbiskProcess p(MagnifierSession::builtExecutable(), {}, {{"XAUTHORITY", ""}});
    ASSERT_EQ(p.waitExit(std::chrono::seconds(10)), std::optional<int>(1));
    std::string err = p.stderrText();
    EXPECT_NE(err.find("orbisk: cannot open the X display: the X server on"), std::string::npos) << err;
    EXPECT_NE(err.find("no authorisation (XAUTHORITY is not set)"), std::string::npos) << err;
    EXPECT_EQ(err.find("X11 session"), std::string::npos) << err;
}

// Only in the bed whose portal declines (the wayland-refused row of the test matrix).
TEST_F(WaylandCaptureTest, RefusedCastWarnsOnceAndRuns) {
    MagnifierSession m(X(), Settings(2));
    ExpectOneWarningAndRunning(Desktop(), m, "refused");
    EXPECT_EQ(testx::IniValue(Section(m.readIni(), "ScreenCast"), "RestoreToken"), "");
    // F5 asks again; declined again (the window captures anew when the answer comes). Each new
    // notice is put with the picture under it: no frame the desktop shows lacks one, from the
    // key until a while after the answer. Nothing more is said.
    for (int ask = 0; ask < 4; ++ask) {
        std::size_t sizes = m.messages(kWmSize).size();
        X().keyTap("F5");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int frames = 0, bare = 0, afterAnswer = 0;
        for (; afterAnswer < 10 && std::chrono::steady_clock::now() < deadline; ++frames) {
            afterAnswer += m.messages(kWmSize).size() > sizes;
            bare += !ShowsNotice(ShownClient(Desktop(), m));
        }
        ASSERT_EQ(afterAnswer, 10) << "no answer came";
        EXPECT_EQ(bare, 0) << "of " << frames << " frames after asking again";
    }
    EXPECT_EQ(Lines(m.process().stderrText()), 1) << m.process().stderrText();
}

// The bed's monitor chooser answers late, as a user who takes their time, for one test.
class SlowChooser {
public:
    SlowChooser(testx::WaylandDesktop& desktop, int seconds) : desktop_(desktop) {
        desktop_.control("chooser-delay " + std::to_string(seconds));
    }
    ~SlowChooser() { desktop_.control("chooser-delay 0"); }
    SlowChooser(const SlowChooser&) = delete;
    SlowChooser& operator=(const SlowChooser&) = delete;

private:
    testx::WaylandDesktop& desktop_;
};

// Longer than any fixed wait for the portal's answer: the window is up meanwhile and says it
// is asking, and the picture comes by itself once the monitor is chosen.
TEST_F(WaylandCaptureTest, AChoiceThatTakesLongGivesThePictureWithTheWindowShownMeanwhile) {
    if (Desktop().isGnome()) GTEST_SKIP() << "the GNOME bed grants the one choice at once: it cannot answer late";
    SlowChooser slow(Desktop(), 7);
    MagnifierSession m(X(), Settings(1));
    StartInTheCorner(X(), Desktop(), m);
    EXPECT_TRUE(m.waitFor([&] { return ShowsNotice(ShownClient(Desktop(), m)); }));
    EXPECT_EQ(testx::IniValue(Section(m.readIni(), "ScreenCast"), "RestoreToken"), "") << "already chosen";
    Area capture = CaptureAround(m, X().screenWidth() / 2, X().screenHeight() / 2);
    testx::Expectation expected = testx::ZoomedView(X(), capture, 1, true, false);
    std::string first;
    EXPECT_TRUE(m.waitFor([&] { return testx::CountMismatches(ShownClient(Desktop(), m), expected, &first) == 0; },
                          std::chrono::seconds(30)))
        << first;
    EXPECT_EQ(m.process().stderrText(), "");
}

// A service of the desktop dies under a running cast and is started again. The portal kept the
// choice, so the cast opens again by itself; with the choice forgotten, F5 asks for it.
TEST_F(WaylandCaptureTest, AStreamThatDiesIsReportedOnceAndComesBack) {
    struct Loss {
        const char* what;
        std::vector<std::string> stop, start;
        bool forgetChoice;
        // How long the service stays down: longer than the program waits between its tries,
        // so that one comes while nothing can answer it.
        std::chrono::milliseconds down{0};
    };
    const Loss losses[] = {
        {"the portal's backend", {"stop-backend"}, {"start-backend"}, false},
        {"PipeWire, choice forgotten", {"stop-pipewire"}, {"start-pipewire", "start-backend"}, true},
        {"PipeWire, down a while", {"stop-pipewire"}, {"start-pipewire", "start-backend"}, false, std::chrono::seconds(3)},
    };
    for (const Loss& loss : losses) {
        SCOPED_TRACE(loss.what);
        Desktop().movePointer(1279, 1023);
        // GNOME's bed sees the screen through PipeWire too, blind until it is back, and answers
        // the share dialog only once: there the choice is kept.
        bool blind = Desktop().isGnome() && loss.stop.front() == "stop-pipewire";
        bool forget = loss.forgetChoice && !Desktop().isGnome();
        MagnifierSession m(X(), Settings(1));
        StartInTheCorner(X(), Desktop(), m);
        Area capture = CaptureAround(m, X().screenWidth() / 2, X().screenHeight() / 2);
        testx::Expectation expected = testx::ZoomedView(X(), capture, 1, true, false);
        std::string first;
        ASSERT_TRUE(RefreshUntil(X(), Desktop(), m, expected, &first)) << first;
        ASSERT_TRUE(m.waitFor([&] { return m.readIni().find("RestoreToken=") != std::string::npos; }));
        if (forget) std::ofstream(m.iniPath()) << Settings(1);
        for (const std::string& c : loss.stop) Desktop().control(c);
        // Started again whatever the test's outcome: the next test needs the desktop whole.
        struct Restart {
            testx::WaylandDesktop& desktop;
            const std::vector<std::string>& commands;
            ~Restart() {
                for (const std::string& c : commands) desktop.control(c);
            }
        };
        {
            Restart restart{Desktop(), loss.start};
            EXPECT_TRUE(m.waitFor([&] { return m.process().stderrText().find("ended") != std::string::npos; }))
                << m.process().stderrText();
            if (!blind) EXPECT_TRUE(m.waitFor([&] { return ShowsNotice(ShownClient(Desktop(), m)); }));
            std::this_thread::sleep_for(loss.down);
        }
        bool back = forget
                        ? RefreshUntil(X(), Desktop(), m, expected, &first, std::chrono::seconds(20))
                        : m.waitFor([&] { return testx::CountMismatches(ShownClient(Desktop(), m), expected, &first) == 0; },
                                    std::chrono::seconds(20));
        EXPECT_TRUE(back) << first;
        EXPECT_EQ(Lines(m.process().stderrText()), 1) << m.process().stderrText();
        // And the cast works as before its loss: auto update on a still screen idles.
        ASSERT_TRUE(Choose(X(), m, "v", "a", kAutoUpdate));
        testx::FocusWindow under(0, 0, 400, 300);
        Area followed;
        ASSERT_TRUE(FollowsThePointerOver(X(), Desktop(), m, under, &followed));
        ASSERT_NO_FATAL_FAILURE(ExpectIdle(m));
    }
}

// A lost cast: the window says so over what XWayland shows, and auto update, reading that at
// each tick, paints the window again only when it changed.
TEST_F(WaylandCaptureTest, ALostCastIsNotPaintedAgainAtEveryTick) {
    MagnifierSession m(X(), Settings(1) + "AutoUpdate=1\n");
    StartInTheCorner(X(), Desktop(), m);
    testx::FocusWindow under(0, 0, 400, 300);
    Area capture;
    ASSERT_TRUE(FollowsThePointerOver(X(), Desktop(), m, under, &capture));
    ASSERT_NO_FATAL_FAILURE(ExpectIdle(m));
    Desktop().control("stop-backend");
    struct Restart {
        testx::WaylandDesktop& desktop;
        ~Restart() { desktop.control("start-backend"); }
    } restart{Desktop()};
    ASSERT_TRUE(m.waitFor([&] { return m.process().stderrText().find("ended") != std::string::npos; }))
        << m.process().stderrText();
    ASSERT_TRUE(m.waitFor([&] { return ShowsNotice(ShownClient(Desktop(), m)); }));
    std::size_t mark = 0;
    EXPECT_TRUE(m.waitFor([&] {
        mark = m.trace().size();
        return m.waitFor([&] { return Traced(m, "grab ", mark) >= 50; }) && Traced(m, "put ", mark) == 0;
    })) << "the window is painted again at every tick";
}

// Auto update with the pointer still: a tick with no new frame reads nothing and puts nothing,
// and frames that change nothing in the area (the pointer moving over the desktop elsewhere,
// which X does not see) are compared but not put.
TEST_F(WaylandCaptureTest, AutoUpdateOnAStillScreenPutsNothing) {
    MagnifierSession m(X(), Settings(1) + "AutoUpdate=1\n");
    StartInTheCorner(X(), Desktop(), m);
    testx::FocusWindow other(0, 0, 400, 300);
    Area capture;
    ASSERT_TRUE(FollowsThePointerOver(X(), Desktop(), m, other, &capture));
    ASSERT_NO_FATAL_FAILURE(ExpectIdle(m));
    // Frames for nothing in the capture: the pointer over the desktop, where X does not hear it.
    // GNOME's frames carry the pointer, which the capture then follows: there a window far
    // from the capture repaints instead.
    std::optional<testx::RepaintingWindow> elsewhere;
    if (Desktop().isGnome()) {
        elsewhere.emplace(Area{100, 800, 120, 60}, testx::RepaintingWindow::Repaints::WhenAsked);
        ASSERT_TRUE(m.waitFor([&] { return elsewhere->mapped(); }));
    }
    // Where the compositor draws the pointer into its frames, the one that shows it gone from the
    // capture is a change: it comes before the count starts.
    if (!elsewhere) {
        Desktop().movePointer(200, 850);
        std::size_t moved = m.trace().size();
        ASSERT_TRUE(m.waitFor([&] { return m.sync() && Traced(m, "grab ", moved) >= 10; }));
    }
    std::size_t mark = m.trace().size();
    int step = 0;
    ASSERT_TRUE(m.waitFor([&] {
        if (elsewhere) elsewhere->repaintOnce({0, 0, 120, 60});
        else Desktop().movePointer(200 + (++step % 2) * 40, 850);
        return m.sync() && Traced(m, "grab ", mark) >= 50 && Traced(m, "read ", mark) > 0;
    })) << "no frame came";
    EXPECT_EQ(Traced(m, "put ", mark), 0);
    EXPECT_EQ(m.grabs().back(), capture);
}

// One more output for one test, the one the bed's chooser shares; given back after it (the
// tests that add one come last: the compositor keeps it on the desktop).
class SharedOutput {
public:
    SharedOutput(testx::WaylandDesktop& desktop, int x, int width, int height, int scale)
        : desktop_(desktop), name_(desktop.addOutput(x, 0, width, height, scale)) {
        desktop_.control("chooser-output " + name_);
    }
    ~SharedOutput() {
        desktop_.control("chooser-output HEADLESS-1");
        desktop_.giveBackOutput(name_);
    }
    SharedOutput(const SharedOutput&) = delete;
    SharedOutput& operator=(const SharedOutput&) = delete;
    const std::string& name() const { return name_; }

private:
    testx::WaylandDesktop& desktop_;
    std::string name_;
};

// The focus moved to the target with the keys, ten pixels a step, as a user would; gives the
// capture around it.
Area FocusWithKeys(testx::XSession& x, MagnifierSession& m, testx::Point target) {
    auto focus = [&] {
        std::vector<Area> grabs = m.grabs();
        Area g = grabs.empty() ? Area{} : grabs.back();
        return testx::Point{g.x + g.width / 2, g.y + g.height / 2};
    };
    for (int i = 0; i < 300 && focus().x < target.x; ++i) x.keyTap("Right", {"Shift_L"}), m.sync();
    for (int i = 0; i < 300 && focus().y > target.y; ++i) x.keyTap("Up", {"Shift_L"}), m.sync();
    for (int i = 0; i < 300 && focus().y < target.y; ++i) x.keyTap("Down", {"Shift_L"}), m.sync();
    return CaptureAround(m, focus().x, focus().y);
}

// A second monitor right of the first: a capture across the seam shows each part from its own
// monitor's stream, placed where the portal says, and a part on a monitor not shared black. On
// GNOME the bed's own two monitors, both shared; on sway one added for the test, shared alone.
TEST_F(WaylandCaptureTest, ACaptureAcrossTheSeamShowsTheSharedMonitorWhereItLies) {
    std::vector<testx::WaylandDesktop::Monitor> monitors = Desktop().monitors();
    std::optional<SharedOutput> added;
    int seam = testx::WaylandDesktop::kWidth, right = seam + 640;
    bool leftShared = true;
    Area bare{};
    if (Desktop().isGnome()) {
        if (monitors.size() < 2) GTEST_SKIP() << "the GNOME bed has one monitor (--monitors 2 gives two)";
        seam = monitors[1].x;
        right = seam + monitors[1].xWidth;
        bare = {seam, monitors[1].xHeight, monitors[1].xWidth, testx::WaylandDesktop::kHeight - monitors[1].xHeight};
    } else {
        added.emplace(Desktop(), seam, 640, 480, 1);
        leftShared = false;
        bare = {seam, 480, 640, testx::WaylandDesktop::kHeight - 480};
    }
    MagnifierSession m(X(), Settings(1));
    StartInTheCorner(X(), Desktop(), m);
    ASSERT_TRUE(m.waitFor([&] { return m.readIni().find("RestoreToken=") != std::string::npos; }));
    Area capture = FocusWithKeys(X(), m, {seam, 240});
    ASSERT_LT(capture.x, seam);
    ASSERT_GT(capture.x + capture.width, seam);
    testx::Expectation shared = testx::ZoomedView(X(), capture, 1, true, false);
    testx::Expectation expected = [&](int x, int y) { return capture.x + x < seam && !leftShared ? 0u : shared(x, y); };
    std::string first;
    EXPECT_TRUE(RefreshUntil(X(), Desktop(), m, expected, &first)) << first;
    // A drag from the window over the seam and back leaves no mark on either monitor.
    // Two moves heard: the first may be the pointer's arrival, before the compositor has given
    // the window the pointer's buttons.
    std::optional<Geometry> pressed = PressOnTheWindow(Desktop(), m, 2);
    ASSERT_TRUE(pressed);
    const Geometry client = *pressed;
    for (testx::Point p : {testx::Point{client.x + client.width + 40, client.y + 60}, testx::Point{seam - 100, 240},
                           testx::Point{seam + 200, 300}})
        Desktop().movePointer(p.x, p.y);
    // A hand never quite still: X hears the last move only once its grab has begun.
    int nudge = 0;
    ASSERT_TRUE(m.waitFor([&] {
        int x = seam + 5 + (++nudge % 2);
        Desktop().movePointer(x, 200);
        if (!m.sync()) return false;
        std::vector<Area> grabs = m.grabs();
        return !grabs.empty() && grabs.back() == CaptureAround(m, x, 200);
    })) << "the last capture: " << (m.grabs().empty() ? std::string("none") : Text(m.grabs().back()));
    Desktop().release();
    ASSERT_TRUE(m.sync());
    EXPECT_TRUE(m.waitFor([&] { return BackgroundAroundWindow(X(), Desktop(), m.top(), &first, right, bare); })) << first;
    // And it stays so: the compositor may show a window mapped just before the release only later.
    EXPECT_FALSE(m.waitFor([&] { return !BackgroundAroundWindow(X(), Desktop(), m.top(), &first, right, bare); },
                           std::chrono::milliseconds(700)))
        << first;
}

// A monitor at scale 2, shared: the frames have all its pixels, and the picture shows them as
// they are, an N x N block each at factor N; the drag's frame, drawn in X's coordinates, lies
// where the pointer is. On sway one added right of the first, where X has half its pixels each
// way; on GNOME the bed's own, which X sees in its pixels (mutter lays monitors out in those).
TEST_F(WaylandCaptureTest, AScaledMonitorShowsItsOwnPixelsAndTheDragsFrameIsWhereThePointerIs) {
    std::optional<SharedOutput> added;
    testx::WaylandDesktop::Monitor on;
    if (Desktop().isGnome()) {
        std::vector<testx::WaylandDesktop::Monitor> monitors = Desktop().monitors();
        auto scaled = std::find_if(monitors.begin(), monitors.end(), [](const auto& m) { return m.scale == 2; });
        if (scaled == monitors.end()) GTEST_SKIP() << "the GNOME bed has no monitor at scale 2 (--scale 2 gives one)";
        on = *scaled;
    } else {
        on = {testx::WaylandDesktop::kWidth, 0, 1280, 960, 2, 640, 480};
        added.emplace(Desktop(), on.x, on.width, on.height, 2);
    }
    // Where the monitor lies among the desktop's pixels, and how many of them one of X's is wide.
    const int kLeft = on.x, kPixelsWide = on.width, kPixelsHigh = on.height;
    const int perX = on.width / on.xWidth;
    const testx::Point centre{kLeft + kPixelsWide / 2, kPixelsHigh / 2};
    for (int factor : {3, 1}) {
        SCOPED_TRACE("factor " + std::to_string(factor));
        MagnifierSession m(X(), Settings(factor) + "Crosshair=1\n");
        StartInTheCorner(X(), Desktop(), m);
        // The pointer moving in its far corner: the portal sends a frame of a monitor only when
        // something on it changed since the last cast, and only the frames tell its pixels.
        int step = 0;
        auto poke = [&] {
            Desktop().movePointer(on.x + on.xWidth - 10 - (++step % 2), on.y + on.xHeight - 10);
        };
        ASSERT_TRUE(m.waitFor([&] {
            poke();
            return m.readIni().find("RestoreToken=") != std::string::npos && !ShowsNotice(ShownClient(Desktop(), m));
        }));
        Area capture = FocusWithKeys(X(), m, centre);
        ASSERT_GE(capture.x, kLeft);
        ASSERT_LE(capture.x + capture.width, kLeft + kPixelsWide);
        ASSERT_LE(capture.y + capture.height, kPixelsHigh);
        std::string first;
        EXPECT_TRUE(RefreshUntil(X(), Desktop(), m, testx::ZoomedView(X(), capture, factor, true, false), &first,
                                 std::chrono::seconds(10), poke))
            << first;
        if (factor != 1) continue;
        std::optional<Geometry> pressed = PressOnTheWindow(Desktop(), m);
        ASSERT_TRUE(pressed);
        const Geometry client = *pressed;
        // The focus where X has it: perX times less far into the monitor each way.
        const testx::Point focus{capture.x + capture.width / 2, capture.y + capture.height / 2};
        ASSERT_TRUE((focus.x - kLeft) % perX == 0 && focus.y % perX == 0);
        const testx::Point onX{kLeft + (focus.x - kLeft) / perX, focus.y / perX};
        Desktop().movePointer(onX.x - 50, onX.y);
        ASSERT_TRUE(m.waitFor([&] {
            Desktop().movePointer(onX.x, onX.y);
            if (!m.sync()) return false;
            std::vector<Area> grabs = m.grabs();
            return !grabs.empty() && grabs.back() == capture;
        })) << "the capture " << (m.grabs().empty() ? std::string("none") : Text(m.grabs().back())) << " is not "
            << Text(capture) << ", around the pointer";
        if (perX == 1) {
            // X in the monitor's pixels: the frame, outline and crosshair, pixel for pixel.
            Area around{capture.x - 1, capture.y - 1, capture.width + 2, capture.height + 2};
            EXPECT_TRUE(m.waitFor([&] {
                Image shown = Desktop().area(around.x, around.y, around.width, around.height);
                return testx::CountMismatches(shown, [&](int x, int y) {
                    int sx = around.x + x, sy = around.y + y;
                    std::uint32_t p = testx::XSession::patternPixel(sx, sy);
                    return testx::FrameInversions(capture, true, sx, sy) % 2 ? p ^ 0x00ffffffu : p;
                }, &first) == 0;
            })) << first;
        } else {
            // The frame's top edge on the output, dotted in X's pixels: every other 2 x 2 block
            // of it the inverse of the block's first pixel, none a few rows above.
            Area frameOnOutput{(capture.x - kLeft) / 2 * 2, capture.y / 2 * 2, capture.width, capture.height};
            auto inverted = [&](const Image& shown, int row) {
                int n = 0;
                for (int x = frameOnOutput.x + 4; x < frameOnOutput.x + frameOnOutput.width - 4; ++x)
                    n += shown.at(x, row) == (testx::XSession::patternPixel(kLeft + x / 2 * 2, row / 2 * 2) ^ 0x00ffffffu);
                return n;
            };
            EXPECT_TRUE(m.waitFor([&] {
                Image shown = Desktop().outputPixels(added->name());
                int along = inverted(shown, frameOnOutput.y) + inverted(shown, frameOnOutput.y + 1);
                return along > frameOnOutput.width / 2 && inverted(shown, frameOnOutput.y - 6) == 0;
            }));
        }
        Desktop().release();
        ASSERT_TRUE(m.sync());
        EXPECT_EQ(m.process().stderrText(), "");
    }
}
