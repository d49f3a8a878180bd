// The magnifier started as a user starts it, on the test display with a window manager, driven
// by real input and checked on the screen's pixels, the window's properties and the store.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "res/ProductVersion.h"
#include "tests/support/MagnifierSession.h"
#include "tests/support/Messages.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/XSession.h"

using testx::Geometry;
using testx::Area;
using testx::CountMismatches;
using testx::Image;
using testx::MagnifierSession;

namespace {

using MagnifierWindowTest = testx::ScreenTest;

// The part after the last blank, such as "x3". A title without a blank comes back whole, because
// npos + 1 is 0.
std::string TitleEnd(MagnifierSession& m) {
    std::string t = m.title();
    return t.substr(t.rfind(' ') + 1);
}

// Whether the handler of the first scroll message after trace line `from` painted the window.
// Paints that answer an expose come through WM_PAINT and do not count.
bool PaintedWhileScrolling(const std::vector<std::string>& trace, std::size_t from) {
    // The put lines between a scroll message and the next message belong to that scroll message's
    // handler.
    bool inScroll = false;
    for (std::size_t i = from; i < trace.size(); ++i) {
        const std::string& line = trace[i];
        if (line.starts_with("msg ")) {
            // The next message ends the first scroll handler, so a paint by a later one does not
            // count.
            if (inScroll) return false;
            inScroll = line.find(" 0x0114 ") != std::string::npos;
        } else if (inScroll && line.starts_with("put ")) {
            return true;
        }
    }
    return false;
}

// Places to click, in screen coordinates. firstThumb is on the thumb only while the factor is 1;
// at higher factors the thumb is further right.
struct ScrollBarSpots {
    int y, leftArrow, rightArrow, firstThumb;
};

// The window's scroll bar runs under the client area, as wide as it is, arrows at both ends.
ScrollBarSpots ScrollBar(MagnifierSession& m) {
    Geometry c = m.clientGeometry();
    // For a client area 200 wide starting at x 500, the arrows are clicked at 505 and 694 and the
    // thumb at 518.
    return {c.y + c.height + 6, c.x + 5, c.x + c.width - 6, c.x + 18};
}

// Started with no stored settings, the window must come up with factor 1, above the others, in the
// middle of the screen and showing what lies there.
TEST_F(MagnifierWindowTest, FirstStartShowsTheScreenCentreAtOneToOne) {
    MagnifierSession m(X());
    m.start();
    EXPECT_EQ(m.title(), ORBISK_NAME_VERSION " - x1");
    EXPECT_TRUE(X().hasNetWmState(m.top(), "_NET_WM_STATE_ABOVE"));
    ASSERT_FALSE(m.messages(kWmSize).empty());
    EXPECT_NE(m.trace().front().find(" 0x0005 "), std::string::npos)
        << "the first message is WM_SIZE, before WM_INITDIALOG: " << m.trace().front();

    Geometry top = X().geometry(m.top());
    EXPECT_NEAR(top.x + top.width / 2, X().screenWidth() / 2, 2);
    EXPECT_NEAR(top.y + top.height / 2, X().screenHeight() / 2, 30) << "centred, give or take the title bar";

    // The capture was taken before the window was shown, so it holds the picture behind it.
    Geometry c = m.clientGeometry();
    // Width and height are halved by truncation before they are subtracted, as the capture does
    // it; another rounding would be a pixel off for odd sizes.
    int left = X().screenWidth() / 2 - c.width / 2, topY = X().screenHeight() / 2 - c.height / 2;
    std::string first;
    EXPECT_EQ(CountMismatches(m.grabClient(), testx::Zoomed(X(), Area{left, topY, c.width, c.height}, 0, 0, c.width, c.height, 0),
                              &first), 0) << first;
}

// A session that calls itself Wayland on a plain X server: the server is what counts, so the
// picture comes from it and nothing is said about XWayland or a screen cast.
TEST_F(MagnifierWindowTest, AWaylandSessionVariableOnAPlainXServerChangesNothing) {
    const std::pair<const char*, const char*> variables[] = {{"XDG_SESSION_TYPE", "wayland"},
                                                             {"WAYLAND_DISPLAY", "wayland-0"}};
    for (auto [name, value] : variables) {
        MagnifierSession m(X());
        m.setEnvironment(name, value);
        m.start();
        Geometry c = m.clientGeometry();
        int left = X().screenWidth() / 2 - c.width / 2, topY = X().screenHeight() / 2 - c.height / 2;
        std::string first;
        EXPECT_EQ(CountMismatches(m.grabClient(), testx::Zoomed(X(), Area{left, topY, c.width, c.height}, 0, 0, c.width,
                                                                 c.height, 0), &first), 0) << name << ": " << first;
        X().closeWindow(m.top());
        EXPECT_EQ(m.process().waitExit(std::chrono::seconds(10)), std::optional<int>(0)) << name;
        std::string err = m.process().stderrText();
        EXPECT_EQ(err.find("Wayland"), std::string::npos) << name << ": " << err;
    }
}

// One click on an arrow per case. At either end of the range the click must change neither the
// title nor the picture.
TEST_F(MagnifierWindowTest, ScrollBarChangesTheFactorAndNeverMovesByItself) {
    struct Case {
        const char* why;
        const char* stored;
        bool rightArrow;
        const char* title;  // the title's end afterwards
        // Whether the scroll handler itself paints; paints that answer an expose are left out by
        // PaintedWhileScrolling.
        bool repaints;
    };
    const Case cases[] = {
        {"left arrow at factor 1 changes nothing", "1", false, "x1", false},
        {"right arrow at factor 1 goes to 2", "1", true, "x2", true},
        {"right arrow at factor 16 changes nothing", "16", true, "x16", false},
        {"left arrow at factor 16 goes to 15", "16", false, "x15", true},
    };
    for (const Case& c : cases) {
        MagnifierSession m(X(), std::string("[Settings]\nMagnify=") + c.stored + "\n");
        m.start();
        // Noted before the click, so the search for the first scroll message skips everything from
        // the start-up.
        std::size_t before = m.trace().size();
        std::size_t scrolls = m.messages(kWmHScroll).size();
        ScrollBarSpots s = ScrollBar(m);
        X().click(c.rightArrow ? s.rightArrow : s.leftArrow, s.y);
        // The end of the scroll action is the sign that the click has been handled.
        ASSERT_TRUE(m.waitFor([&] { return m.messages(kWmHScroll).size() >= scrolls + 2; })) << c.why;
        EXPECT_EQ(TitleEnd(m), c.title) << c.why;
        EXPECT_EQ(PaintedWhileScrolling(m.trace(), before), c.repaints) << c.why;
    }
}

// Drops the x, so "x16" gives 16. stoi throws if no number follows, which fails the test.
int Factor(MagnifierSession& m) { return std::stoi(TitleEnd(m).substr(1)); }

// The thumb's position as the program last set it, from the trace; -1 before any.
int ThumbPosition(MagnifierSession& m) {
    // The last matching line wins. The number starts after the ten characters of "scrollpos ", and
    // stoi stops at the blank behind it.
    int pos = -1;
    for (const std::string& line : m.trace())
        if (line.starts_with("scrollpos ")) pos = std::stoi(line.substr(10));
    return pos;
}

// Opens the bar's own context menu and chooses its nth item (separators do not count).
void ChooseFromBarMenu(MagnifierSession& m, const ScrollBarSpots& s, int item) {
    testx::XSession& x = testx::ScreenTest::X();
    const std::size_t before = x.overrideRedirectWindows().size();
    x.click(s.firstThumb + 40, s.y, 3);
    // Keys typed before the menu is shown go to the window under it.
    EXPECT_TRUE(x.waitUntil([&] { return x.overrideRedirectWindows().size() > before; })) << "the bar's menu opens";
    m.sync();
    for (int i = 0; i < item; ++i) x.keyTap("Down");
    x.keyTap("Return");
}

TEST_F(MagnifierWindowTest, EveryWayOfUsingTheBarMovesTheFactorAsItSays) {
    struct Case {
        const char* why;
        int stored;
        std::function<void(MagnifierSession&, const ScrollBarSpots&)> use;
        int low, high;  // the factor afterwards lies in [low, high]
    };
    auto wheel = [](int button, int notches) {
        return [=](MagnifierSession&, const ScrollBarSpots& s) {
            X().movePointer(s.firstThumb + 40, s.y);
            for (int i = 0; i < notches; ++i) X().click(s.firstThumb + 40, s.y, button);
        };
    };
    auto menu = [](int item) { return [=](MagnifierSession& m, const ScrollBarSpots& s) { ChooseFromBarMenu(m, s, item); }; };
    const Case cases[] = {
        {"right arrow: one up", 5, [](MagnifierSession&, const ScrollBarSpots& s) { X().click(s.rightArrow, s.y); }, 6, 6},
        {"left arrow: one down", 5, [](MagnifierSession&, const ScrollBarSpots& s) { X().click(s.leftArrow, s.y); }, 4, 4},
        {"trough right of the thumb: a page is one", 1,
         [](MagnifierSession&, const ScrollBarSpots& s) { X().click(s.rightArrow - 20, s.y); }, 2, 2},
        {"trough left of the thumb: a page is one", 16,
         [](MagnifierSession&, const ScrollBarSpots& s) { X().click(s.leftArrow + 20, s.y); }, 15, 15},
        // Up magnifies, as over the picture.
        {"one wheel notch up: one up", 5, wheel(4, 1), 6, 6},
        {"one wheel notch down: one down", 5, wheel(5, 1), 4, 4},
        {"three notches up: three up", 5, wheel(4, 3), 8, 8},
        {"wheel down at factor 1 stays", 1, wheel(5, 2), 1, 1},
        {"middle click in the trough puts the thumb there", 1,
         [](MagnifierSession&, const ScrollBarSpots& s) { X().click((s.leftArrow + s.rightArrow) / 2, s.y, 2); }, 6, 11},
        {"menu: Scroll here, in the left part", 1, menu(1), 2, 8},
        {"menu: Left edge", 9, menu(2), 1, 1},
        {"menu: Right edge", 9, menu(3), 16, 16},
        {"menu: Page left", 9, menu(4), 8, 8},
        {"menu: Page right", 9, menu(5), 10, 10},
        {"menu: Scroll left", 9, menu(6), 8, 8},
        {"menu: Scroll right", 9, menu(7), 10, 10},
    };
    for (const Case& c : cases) {
        MagnifierSession m(X(), "[Settings]\nMagnify=" + std::to_string(c.stored) + "\n");
        m.start();
        ScrollBarSpots s = ScrollBar(m);
        c.use(m, s);
        ASSERT_TRUE(m.sync()) << c.why;
        ASSERT_TRUE(m.sync()) << c.why;  // a menu's command arrives from the loop after it closes
        int f = Factor(m);
        EXPECT_GE(f, c.low) << c.why;
        EXPECT_LE(f, c.high) << c.why;
        if (f != c.stored) {
            EXPECT_EQ(ThumbPosition(m), f) << c.why << ": the thumb sits at the factor";
        }
    }
}

// Drags the thumb from the left end to the right and back in one press. Every factor must be
// passed in turn, with the title and the thumb in agreement.
TEST_F(MagnifierWindowTest, TheFactorFollowsTheThumbBothWaysWhileItIsDragged) {
    MagnifierSession m(X());
    m.start();
    ScrollBarSpots s = ScrollBar(m);
    // The session starts at factor 1, so the press lands on the thumb and not in the trough beside
    // it.
    X().movePointer(s.firstThumb, s.y);
    X().buttonDown();
    // Small steps right to the end and back; each factor on the way is seen with the thumb at it.
    std::vector<int> seen{Factor(m)};
    // Moves the pointer, waits until that is handled, and records the factor only if it changed.
    // seen therefore lists the factors passed without repeats.
    auto step = [&](int x) {
        X().movePointer(x, s.y);
        ASSERT_TRUE(m.sync());
        int f = Factor(m);
        if (f != seen.back()) {
            EXPECT_EQ(ThumbPosition(m), f);
            seen.push_back(f);
        }
    };
    // Steps of three pixels are meant to be finer than the distance between two factors; a coarse
    // step could skip one and fail the check at the end.
    for (int x = s.firstThumb; x <= s.rightArrow; x += 3) step(x);
    // The number of factors recorded on the way right: seen[turn - 1] is the last of them and
    // seen[turn] the first on the way back.
    std::size_t turn = seen.size();
    for (int x = s.rightArrow; x >= s.leftArrow; x -= 3) step(x);
    X().buttonUp();
    ASSERT_TRUE(m.sync());

    ASSERT_GE(turn, 2u);
    EXPECT_EQ(seen[turn - 1], 16) << "dragged to the right end";
    EXPECT_EQ(seen.back(), 1) << "and back to the left end";
    EXPECT_EQ(Factor(m), 1) << "the release keeps where the thumb was let go";
    for (std::size_t i = 1; i < seen.size(); ++i) {
        // With all 16 factors passed, turn is 16 and seen holds 31 entries: entries 1 to 15 each
        // go one up, and 16 to 30 each go one down.
        bool rightward = i < turn;
        EXPECT_EQ(seen[i], seen[i - 1] + (rightward ? 1 : -1))
            << "step " << i << ": every factor on the way, one at a time, " << (rightward ? "up" : "down");
    }
}

// The settings are stored before the start, so the first picture has to follow them with no input
// at all.
TEST_F(MagnifierWindowTest, StoredFactorCentreAndGridGiveTheExactPixels) {
    struct Case {
        const char* why;
        int factor;
        bool centre;
        bool grid;
    };
    const Case cases[] = {
        {"factor 4 with grid: black lines every 4 pixels", 4, true, true},
        {"factor 4 without centre zoom shows the top-left part", 4, false, false},
        {"factor 3 draws no grid even when it is on", 3, true, true},
        {"factor 16", 16, true, false},
    };
    for (const Case& c : cases) {
        MagnifierSession m(X(), "[Settings]\nMagnify=" + std::to_string(c.factor) +
                                    "\nCenterZoom=" + std::to_string(c.centre) + "\nGrid=" + std::to_string(c.grid) +
                                    "\n");
        m.start();
        Geometry g = m.clientGeometry();
        int w = g.width, h = g.height;
        // Nothing has moved the focus point yet, so the capture is centred on the screen.
        int left = X().screenWidth() / 2 - w / 2, topY = X().screenHeight() / 2 - h / 2;
        std::string first;
        // The model gets the grid setting as it is stored, so ZoomedView has to know as well that
        // factor 3 shows no grid.
        EXPECT_EQ(CountMismatches(m.grabClient(), testx::ZoomedView(X(), Area{left, topY, w, h}, c.factor, c.centre, c.grid),
                                  &first), 0) << c.why << " " << first;
    }
}

TEST_F(MagnifierWindowTest, ResizingRecapturesAroundTheStoredFocusPoint) {
    MagnifierSession m(X(), "[Settings]\nMagnify=3\n");
    m.start();
    // Out of the way of the screen centre, which it captures, and with the pointer elsewhere.
    X().moveWindow(m.top(), 30, 40);
    ASSERT_TRUE(m.waitFor([&] { return X().geometry(m.top()).x < 100; }));
    X().movePointer(1200, 900);
    Geometry c = m.clientGeometry();
    Geometry top = X().geometry(m.top());
    X().resizeClient(m.top(), top.width + (205 - c.width), top.height + (186 - c.height));
    ASSERT_TRUE(m.waitFor([&] {
        Geometry now = m.clientGeometry();
        return now.width == 205 && now.height == 186 && !m.messages(kWmSize).empty() &&
               m.messages(kWmSize).back().find(" 12189901") != std::string::npos;  // 186 << 16 | 205
    })) << "client " << m.clientGeometry().width << "x" << m.clientGeometry().height;
    // Source (68, 62, 68, 62) of a capture centred on the screen centre, once the resize's
    // picture is put.
    int left = X().screenWidth() / 2 - 205 / 2, topY = X().screenHeight() / 2 - 186 / 2;
    testx::Expectation want = testx::Zoomed(X(), Area{left, topY, 205, 186}, 68, 62, 68, 62, 0);
    std::string first;
    EXPECT_TRUE(m.waitFor([&] { return CountMismatches(m.grabClient(), want, &first) == 0; })) << first;
}

TEST_F(MagnifierWindowTest, ShrunkAsFarAsItGoesTheWindowKeepsItsBarsAndAPicture) {
    MagnifierSession m(X());
    m.start();
    Geometry top = X().geometry(m.top()), c = m.clientGeometry();
    int above = c.y - top.y, below = top.y + top.height - (c.y + c.height);  // the bars and edges
    std::size_t sizes = m.messages(kWmSize).size();
    X().resizeClient(m.top(), 1, 1);
    ASSERT_TRUE(m.waitFor([&] { return m.messages(kWmSize).size() > sizes; }));
    ASSERT_TRUE(m.sync());
    top = X().geometry(m.top());
    c = m.clientGeometry();
    EXPECT_GE(c.width, 8);
    EXPECT_GE(c.height, 8);
    ASSERT_FALSE(m.grabs().empty());
    EXPECT_EQ(m.grabs().back().width, c.width) << "the capture has the picture's size";
    EXPECT_EQ(c.y - top.y, above) << "the menu bar keeps to one line";
    EXPECT_EQ(top.y + top.height - (c.y + c.height), below) << "the scroll bar keeps its height";
    // Help, the last pop-up, is still in the bar at its right end, not hidden away.
    std::size_t commands = m.messages(kWmCommand).size();
    X().click(top.x + top.width - 12, top.y + above / 2);
    ASSERT_TRUE(m.sync());
    X().click(top.x + top.width - 12, c.y + 8);  // the pop-up's first item, just below the bar
    EXPECT_TRUE(m.waitFor([&] {
        std::vector<std::string> now = m.messages(kWmCommand);
        return now.size() > commands && now.back().find(" 0x0111 32773 ") != std::string::npos;
    })) << "About, from the Help menu";
}

// The keys arrive as WM_COMMAND 1 and 2, the OK and Cancel of a dialog, which by default would
// close it. Here the process must go on and the window stay mapped.
TEST_F(MagnifierWindowTest, EnterAndEscapeLeaveTheWindowOpen) {
    MagnifierSession m(X());
    m.start();
    X().keyTap("Return");
    X().keyTap("Escape");
    ASSERT_TRUE(m.waitFor([&] { return m.messages(kWmCommand).size() >= 2; }));
    EXPECT_NE(m.messages(kWmCommand)[0].find(" 0x0111 1 "), std::string::npos);
    EXPECT_NE(m.messages(kWmCommand)[1].find(" 0x0111 2 "), std::string::npos);
    EXPECT_TRUE(m.process().running());
    EXPECT_TRUE(X().geometry(m.top()).mapped);
}

// Checks the whole round trip: read the stored settings, change the factor, close, and find every
// setting in the file.
TEST_F(MagnifierWindowTest, ClosingByTheWindowManagerSavesTheSettings) {
    MagnifierSession m(X(), "[Settings]\nGrid=2\n");
    m.start();
    ScrollBarSpots s = ScrollBar(m);
    // Each click waits for its title, so the second starts from factor 2 and the window is not
    // closed before factor 3 is set.
    for (const char* title : {"x2", "x3"}) {
        X().click(s.rightArrow, s.y);
        ASSERT_TRUE(m.waitFor([&] { return TitleEnd(m) == title; }));
    }
    X().closeWindow(m.top());
    std::optional<int> status = m.process().waitExit(std::chrono::seconds(10));
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);
    std::string ini = m.readIni();
    // The stored file held Grid=2 alone. It comes back as 1, because any value other than 0 means
    // on, and the settings that were absent are written as well.
    const std::pair<const char*, const char*> expected[] = {{"Crosshair", "1"}, {"CenterZoom", "1"}, {"Magnify", "3"},
                                                            {"NoMouse", "0"},   {"Grid", "1"},       {"AutoUpdate", "0"},
                                                            {"OnTop", "1"}};
    for (auto [key, value] : expected) EXPECT_EQ(testx::IniValue(ini, key), value) << key << " in\n" << ini;
}

// A signal while the program is still coming up (loading its libraries, opening the display,
// starting Qt) ends it as the close box would: status 0 and the settings saved, at every
// moment from the first millisecond after it holds the signals back, which it must do within
// its first milliseconds. One sent the instant the process exists comes before any of its code
// has run, which no program can catch. The moments are of its own CPU time: on a loaded
// machine a millisecond of the clock may pass before it has run at all.
TEST_F(MagnifierWindowTest, ASignalInTheFirstMillisecondsEndsItAsTheCloseBoxDoes) {
    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    constexpr int kRounds = 2, kFirstMs = 1, kLatestMs = 10;
    // Loading Qt alone takes longer (16 ms and more here); the launcher holds them back in well
    // under a millisecond, 7 on a machine loaded with the whole suite.
    constexpr auto kHeldWithin = std::chrono::milliseconds(10);
    for (int round = 0; round < kRounds; ++round)
        for (int ms = kFirstMs; ms <= kLatestMs; ++ms) {
            int sig = signals[(round * kLatestMs + ms) % 3];
            std::string why = std::string(strsignal(sig)) + " " + std::to_string(ms) + " ms after the start";
            MagnifierSession m(X(), "[Settings]\nMagnify=6\n");
            m.launch();
            std::optional<std::chrono::nanoseconds> held = m.process().waitSignalHeld(sig);
            ASSERT_TRUE(held.has_value()) << why << ": the signal is never held back nor caught";
            EXPECT_LE(*held, kHeldWithin) << why << ": held back only after "
                                          << std::chrono::duration_cast<std::chrono::microseconds>(*held).count() << " us";
            // The moment is the input here: nothing else is waited for.
            m.process().waitCpuTime(*held + std::chrono::milliseconds(ms - kFirstMs));
            ::kill(m.process().pid(), sig);
            std::optional<int> status = m.process().waitExit(std::chrono::seconds(10));
            ASSERT_TRUE(status.has_value()) << why << ": still running";
            EXPECT_EQ(*status, 0) << why;
            std::string ini = m.readIni();
            EXPECT_EQ(testx::IniValue(ini, "Magnify"), "6") << why << ": the settings saved, in\n" << ini;
            EXPECT_EQ(testx::IniValue(ini, "OnTop"), "1") << why << ": all seven, in\n" << ini;
        }
}

// Resident memory of a process in megabytes, shared-memory pages it touched included.
long ResidentMegabytes(pid_t pid) {
    // The kernel gives VmRSS in kB, so "VmRSS: 51200 kB" becomes 50; stol skips the leading blanks
    // and stops before the unit. -1 means that the line was not found.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6)) / 1024;
    return -1;
}

// Memory taken for a huge window must be given back once the window is small again, so it is
// measured before, during and after.
TEST_F(MagnifierWindowTest, MemoryFollowsTheWindowBackDown) {
    MagnifierSession m(X(), "[Settings]\nMagnify=2\n");
    m.start();
    ASSERT_TRUE(m.sync());
    long fresh = ResidentMegabytes(m.process().pid());
    auto resizeTo = [&](int w, int h) {
        Geometry top = X().geometry(m.top()), c = m.clientGeometry();
        X().resizeClient(m.top(), top.width + (w - c.width), top.height + (h - c.height));
        // Waits for a capture of the new width as well as for the window, because the window has
        // its new size before the images have been made.
        return m.waitFor([&] { return m.clientGeometry().width == w && m.grabs().back().width == w; });
    };
    // Far beyond the screen: each capture and zoom image is hundreds of megabytes.
    ASSERT_TRUE(resizeTo(10000, 10000));
    ASSERT_TRUE(m.sync());
    // At four bytes a pixel, one 10000 x 10000 image is about 381 MB. This value is only reported,
    // not checked.
    long huge = ResidentMegabytes(m.process().pid());
    ASSERT_TRUE(resizeTo(300, 300));
    ASSERT_TRUE(m.sync());
    long after = ResidentMegabytes(m.process().pid());
    // The 50 MB leave room for ordinary growth but are far less than one image of the huge size.
    EXPECT_LT(after, fresh + 50) << "fresh " << fresh << " MB, at 10000x10000 " << huge << " MB, after " << after << " MB";
}

// The window manager picks the icon size it draws; each theme size is there, drawn for it.
TEST_F(MagnifierWindowTest, TheWindowOffersItsIconInEveryThemeSize) {
    MagnifierSession m(X());
    m.start();
    // The property is one flat list of numbers, each held in an unsigned long with the 32-bit
    // value in its low bits.
    std::vector<unsigned long> icon = X().cardinals(m.top(), "_NET_WM_ICON");
    std::set<std::pair<unsigned long, unsigned long>> sizes;
    // Entries of width, height and width * height ARGB pixels, one after another.
    for (std::size_t i = 0; i + 2 <= icon.size();) {
        unsigned long w = icon[i], h = icon[i + 1];
        // Has to stop the test here, because the loop below reads w * h pixels without a further
        // check.
        ASSERT_LE(i + 2 + w * h, icon.size()) << "a truncated entry";
        bool drawn = false;
        // The top byte is the alpha value, so one pixel that is not fully transparent is enough.
        for (std::size_t p = i + 2; p < i + 2 + w * h; ++p) drawn = drawn || (icon[p] >> 24) != 0;
        EXPECT_TRUE(drawn) << w << "x" << h << " is empty";
        sizes.insert({w, h});
        // Steps over the two sizes and the pixels: a 16 x 16 entry takes 258 numbers. Even an
        // entry of size 0 moves on by two, so the loop ends.
        i += 2 + w * h;
    }
    std::set<std::pair<unsigned long, unsigned long>> expected;
    for (unsigned long s : {16, 22, 24, 32, 48, 64, 128, 256}) expected.insert({s, s});
    // The sets must be equal, so an extra size fails as a missing one does; the order of the
    // entries does not matter.
    EXPECT_EQ(sizes, expected);
}

}  // namespace
