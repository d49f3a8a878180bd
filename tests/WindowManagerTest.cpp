// What depends on the window manager: where the window first opens, what the modal dialogs let
// it do, and the program's own system menu in the picture. scripts/test-matrix runs this under
// each window manager the display bed offers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/MagnifierSession.h"
#include "tests/support/Messages.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/XSession.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

using testx::Geometry;
using testx::MagnifierSession;

namespace {

testx::XSession& X() { return testx::ScreenTest::X(); }

class WindowManagerTest : public testx::ScreenTest {};

bool CentredOn(const Geometry& frame, const Geometry& area) {
    return frame.x == area.x + (area.width - frame.width) / 2 && frame.y == area.y + (area.height - frame.height) / 2;
}

std::string Describe(const Geometry& g) {
    return std::to_string(g.width) + "x" + std::to_string(g.height) + "+" + std::to_string(g.x) + "+" +
           std::to_string(g.y);
}

TEST_F(WindowManagerTest, TheWholeFrameOpensCentredOnTheWorkArea) {
    MagnifierSession m(X());
    m.start();
    Geometry work = X().workArea();
    // A window manager that tells the frame only after the map gets the window moved once more;
    // twm's frame has an X border of its own, outside its size.
    EXPECT_TRUE(X().waitUntil([&] { return CentredOn(X().frameGeometry(m.top()), work); },
                              std::chrono::seconds(3)))
        << "frame " << Describe(X().frameGeometry(m.top())) << " on work area " << Describe(work);
}

// Opens a modal dialog from the menu bar by its keys; returns its window, 0 if none came.
unsigned long OpenDialog(MagnifierSession& m, const char* menu, const char* item, const char* title) {
    // twm sends the keys to the window under the pointer: over the client's corner, clear of
    // the menu that opens below the bar.
    Geometry c = m.clientGeometry();
    X().movePointer(c.x + c.width - 4, c.y + c.height - 4);
    unsigned long frame = X().topLevelOf(m.top());
    X().waitUntil([&] {
        unsigned long f = X().inputFocus();
        return f > 1 && X().topLevelOf(f) == frame;
    });
    X().keyTap(menu, {"Alt_L"});
    X().keyTap(item);
    unsigned long dialog = 0;
    X().waitUntil([&] {
        dialog = X().findWindowByName(title);
        return dialog && X().geometry(dialog).mapped;
    });
    m.sync();
    return dialog;
}

// Whether Motif hints with these flags and bits allow `bit`: with "all" set, bits take away.
bool MotifAllows(const std::vector<unsigned long>& hints, unsigned long flag, std::size_t field, unsigned long bit) {
    if (hints.size() <= field || !(hints[0] & flag)) return true;
    unsigned long bits = hints[field];
    return (bits & 1) ? !(bits & bit) : (bits & bit) != 0;
}

bool Has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

struct DialogRoute {
    const char* name;
    const char* menu;
    const char* item;
    const char* title;
};

const DialogRoute kDialogs[] = {
    {"Preferences", "e", "p", "Orbisk Preferences"},
    {"About box", "h", "a", "About Orbisk"},
};

TEST_F(WindowManagerTest, ModalDialogsAreDialogsOfTheMagnifierWithoutMinimiseOrMaximise) {
    constexpr unsigned long kFunctions = 1, kDecorations = 2;
    constexpr unsigned long kFuncMinimize = 8, kFuncMaximize = 16, kDecorMinimize = 32, kDecorMaximize = 64;
    for (const DialogRoute& d : kDialogs) {
        SCOPED_TRACE(d.name);
        MagnifierSession m(X());
        m.start();
        unsigned long dialog = OpenDialog(m, d.menu, d.item, d.title);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(X().numbers(dialog, "WM_TRANSIENT_FOR"), std::vector<unsigned long>{m.top()});
        std::vector<std::string> type = X().atomNames(dialog, "_NET_WM_WINDOW_TYPE");
        EXPECT_TRUE(!type.empty() && type.front() == "_NET_WM_WINDOW_TYPE_DIALOG") << (type.empty() ? "" : type.front());
        // A taskbar or pager that lists every window it is not told to skip (icewm, fluxbox).
        for (const char* state : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
            EXPECT_TRUE(X().hasNetWmState(dialog, state)) << state;

        std::vector<unsigned long> motif = X().numbers(dialog, "_MOTIF_WM_HINTS");
        ASSERT_GE(motif.size(), 3u) << "the frame's buttons are asked for";
        EXPECT_FALSE(MotifAllows(motif, kFunctions, 1, kFuncMinimize));
        EXPECT_FALSE(MotifAllows(motif, kFunctions, 1, kFuncMaximize));
        EXPECT_FALSE(MotifAllows(motif, kDecorations, 2, kDecorMinimize));
        EXPECT_FALSE(MotifAllows(motif, kDecorations, 2, kDecorMaximize));
        // What the window manager then offers, where it says so (twm does not).
        if (X().windowManagerRunning()) {
            std::vector<std::string> allowed = X().atomNames(dialog, "_NET_WM_ALLOWED_ACTIONS");
            EXPECT_TRUE(Has(allowed, "_NET_WM_ACTION_CLOSE"));
            for (const char* action : {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"})
                EXPECT_FALSE(Has(allowed, action)) << action;
            // Openbox reads no Motif minimise bit and offers it on every dialog; it iconifies the
            // magnifier with it, which the next test covers.
            if (X().windowManagerName() != "Openbox") {
                EXPECT_FALSE(Has(allowed, "_NET_WM_ACTION_MINIMIZE"));
            }
        }
        X().keyTap("Escape");
        EXPECT_TRUE(X().waitUntil([&] { return !X().geometry(dialog).mapped; }));
    }
}

TEST_F(WindowManagerTest, RestoringTheMagnifierBringsBackAnIconifiedDialog) {
    struct Case {
        const char* why;
        bool iconifyDialog;  // else the magnifier
    };
    const Case cases[] = {
        {"the dialog iconified by a client's request", true},
        {"the magnifier iconified under its open dialog", false},
    };
    for (const DialogRoute& d : kDialogs)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(d.name) + ": " + c.why);
            MagnifierSession m(X());
            m.start();
            unsigned long dialog = OpenDialog(m, d.menu, d.item, d.title);
            ASSERT_TRUE(dialog);
            X().iconify(c.iconifyDialog ? dialog : m.top());
            // A window manager may refuse to iconify the dialog alone; then it stays as it was.
            X().waitUntil([&] { return !X().geometry(c.iconifyDialog ? dialog : m.top()).mapped; },
                          std::chrono::seconds(2));
            X().restore(m.top());
            EXPECT_TRUE(X().waitUntil([&] { return X().geometry(m.top()).mapped && X().geometry(dialog).mapped; }));
            ASSERT_TRUE(m.sync());
            // Mapped again and taking the keys: Escape ends it. The pointer goes over it first,
            // where twm sends the keys.
            Geometry g = X().geometry(dialog);
            X().movePointer(g.x + g.width / 2, g.y + 4);
            X().keyTap("Escape");
            EXPECT_TRUE(X().waitUntil([&] { return !X().geometry(dialog).mapped; }));
            EXPECT_TRUE(X().geometry(m.top()).mapped);
        }
}

// The menu's About item, chosen by its key, opens the box only if the menu took the keyboard.
bool SystemMenuWorks(MagnifierSession& m, const std::function<void()>& open) {
    // Keys typed before the window manager has given the focus back after the box closed would
    // go nowhere, as a user's would.
    unsigned long frame = X().topLevelOf(m.top());
    if (!X().waitUntil([&] { unsigned long f = X().inputFocus(); return f > 1 && X().topLevelOf(f) == frame; }))
        return false;
    std::size_t menus = m.messages(kWmInitMenu).size();
    open();
    if (!m.waitFor([&] { return m.messages(kWmInitMenu).size() > menus; }) || !m.sync()) return false;
    X().keyTap("a");
    unsigned long box = 0;
    bool opened = X().waitUntil(
        [&] {
            box = X().findWindowByName("About Orbisk");
            return box && X().geometry(box).mapped;
        },
        std::chrono::seconds(3));
    if (!opened) {
        X().keyTap("Escape");  // a menu that did show without the keys goes away
        m.sync();
        return false;
    }
    m.sync();
    X().keyTap("Escape");
    return X().waitUntil([&] { return !X().geometry(box).mapped; }) && m.sync();
}

TEST_F(WindowManagerTest, TheSystemMenuOpensEveryTimeFromTheMouseAndTheKeyboard) {
    struct Route {
        const char* why;
        std::function<void(MagnifierSession&)> open;
    };
    auto inPicture = [](MagnifierSession& m) {
        Geometry c = m.clientGeometry();
        return testx::Point{c.x + c.width / 2, c.y + c.height / 2};
    };
    const Route routes[] = {
        {"a right click in the picture",
         [&](MagnifierSession& m) {
             testx::Point p = inPicture(m);
             // Not on the frame of the box just closed, which a window manager may keep a moment.
             unsigned long frame = X().topLevelOf(m.top());
             X().waitUntil([&] { return X().topLevelAt(p.x, p.y) == frame; });
             X().click(p.x, p.y, 3);
         }},
        {"Shift+F10", [](MagnifierSession&) { X().keyTap("F10", {"Shift_L"}); }},
        {"the Menu key", [](MagnifierSession&) { X().keyTap("Menu"); }},
    };
    MagnifierSession m(X());
    m.start();
    for (const Route& r : routes)
        for (int i = 0; i < 6; ++i) {
            // Over the picture, where a focus-follows-pointer window manager (twm) sends the keys.
            testx::Point p = inPicture(m);
            X().movePointer(p.x - 20, p.y - 20);
            EXPECT_TRUE(SystemMenuWorks(m, [&] { r.open(m); })) << r.why << ", time " << i + 1;
        }
}

}  // namespace

namespace {

// A window nobody frames that was not mapped before: the popup just opened; 0 if none.
unsigned long NewPopup(const std::vector<unsigned long>& before) {
    for (unsigned long w : X().overrideRedirectWindows())
        if (std::find(before.begin(), before.end(), w) == before.end()) return w;
    return 0;
}

// Opens a popup of `owner` by `open`, once the window manager has given `owner` the focus back,
// then waits a while for the popup to go by itself: a window manager whose focus follows the
// pointer may take the focus away as the popup maps under the pointer.
bool StaysOpen(MagnifierSession& m, unsigned long owner, const std::function<void()>& open) {
    unsigned long frame = X().topLevelOf(owner);
    X().waitUntil([&] { unsigned long f = X().inputFocus(); return f > 1 && X().topLevelOf(f) == frame; });
    std::vector<unsigned long> before = X().overrideRedirectWindows();
    open();
    unsigned long popup = 0;
    if (!X().waitUntil([&] { return (popup = NewPopup(before)) != 0; }, std::chrono::seconds(3))) return false;
    m.sync();
    bool closed = X().waitUntil([&] { return !X().geometry(popup).mapped; }, std::chrono::milliseconds(500));
    if (!closed) {
        X().keyTap("Escape");
        X().waitUntil([&] { return !X().geometry(popup).mapped; });
    }

    m.sync();
    return !closed;
}

TEST_F(WindowManagerTest, PopupsOpenedUnderThePointerStayOpen) {
    MagnifierSession m(X());
    m.start();
    Geometry c = m.clientGeometry();
    Geometry top = X().geometry(m.top());
    struct Route {
        const char* why;
        std::function<void(int)> open;
    };
    const Route routes[] = {
        {"a right click in the picture",
         [&](int i) { X().click(c.x + 10 + i * 7 % (c.width - 20), c.y + 10 + i * 11 % (c.height - 20), 3); }},
        // The keys open the menu at a corner; the pointer waits where it will be.
        {"Shift+F10",
         [&](int) {
             X().movePointer(c.x + 8, c.y + 8);
             X().keyTap("F10", {"Shift_L"});
         }},
        {"Alt+Space",
         [&](int) {
             X().movePointer(top.x + 8, top.y + 8);
             X().keyTap("space", {"Alt_L"});
         }},
    };
    for (const Route& r : routes) {
        // Fluxbox keeps Alt+Space for its own window menu.
        if (std::string(r.why) == "Alt+Space" && X().windowManagerName() == "Fluxbox") continue;
        int open = 0, tries = 6;
        for (int i = 0; i < tries; ++i) open += StaysOpen(m, m.top(), [&] { r.open(i); });
        EXPECT_EQ(open, tries) << r.why << ": " << open << " of " << tries << " stayed open";
    }

    // The Preferences list drops below its box, 16,20 45x62 in the dialog's 152x141 units.
    unsigned long dialog = OpenDialog(m, "e", "p", "Orbisk Preferences");
    ASSERT_TRUE(dialog);
    Geometry d = X().geometry(dialog);
    X().movePointer(d.x + d.width * 38 / 152, d.y + d.height * 50 / 141);
    int open = 0, tries = 6;
    for (int i = 0; i < tries; ++i) open += StaysOpen(m, dialog, [] { X().keyTap("Down", {"Alt_L"}); });
    EXPECT_EQ(open, tries) << "the Preferences list: " << open << " of " << tries << " stayed open";
    X().keyTap("Escape");
    EXPECT_TRUE(X().waitUntil([&] { return !X().geometry(dialog).mapped; }));
}

TEST_F(WindowManagerTest, ARightClickBesideTheOpenSystemMenuOpensItThere) {
    MagnifierSession m(X());
    m.start();
    Geometry c = m.clientGeometry();
    std::vector<unsigned long> before = X().overrideRedirectWindows();
    // Each click up and to the left of the last, outside the menu that opened there.
    constexpr int kClicks = 6;
    int moved = 0;
    for (int i = 0; i < kClicks; ++i) {
        int x = c.x + c.width - 10 - i * (c.width - 20) / kClicks, y = c.y + c.height - 10 - i * (c.height - 20) / kClicks;
        X().click(x, y, 3);
        unsigned long popup = 0;
        bool there = X().waitUntil([&] {
            popup = NewPopup(before);
            Geometry g = X().geometry(popup);
            return popup && g.mapped && std::abs(g.x - x) <= 2 && std::abs(g.y - y) <= 2;
        }, std::chrono::seconds(3));
        moved += there;
        m.sync();
    }
    EXPECT_EQ(moved, kClicks) << moved << " of " << kClicks << " right clicks opened the menu where they were";
    // The menu opened last has the keyboard: its About item by its key.
    X().keyTap("a");
    const unsigned long box = m.waitForDialog("About Orbisk");
    EXPECT_NE(box, 0u);
    m.sync();
    X().keyTap("Escape");
    EXPECT_TRUE(X().waitUntil([&] { return !box || !X().geometry(box).mapped; }));
}

// Another program's ordinary window, which the window manager frames, at the place it asks for.
class ManagedWindow {
public:
    ManagedWindow(int x, int y, int width, int height) : display_(XOpenDisplay(nullptr)) {
        if (!display_) return;
        XSetWindowAttributes attributes{};
        attributes.background_pixel = 0x3366CC;
        window_ = XCreateWindow(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(width),
                                static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixel,
                                &attributes);
        XSizeHints hints{};
        hints.flags = USPosition | USSize;
        hints.x = x;
        hints.y = y;
        hints.width = width;
        hints.height = height;
        XSetWMNormalHints(display_, window_, &hints);
        XStoreName(display_, window_, "orbisk-test-cover");
        XMapWindow(display_, window_);
        XSync(display_, False);
    }
    ~ManagedWindow() {
        if (!display_) return;
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }
    ManagedWindow(const ManagedWindow&) = delete;
    ManagedWindow& operator=(const ManagedWindow&) = delete;

    unsigned long window() const { return window_; }
    // As a program that keeps itself on top does.
    void raise() {
        XRaiseWindow(display_, window_);
        XSync(display_, False);
    }

private:
    Display* display_;
    Window window_ = 0;
};

TEST_F(WindowManagerTest, AlwaysOnTopKeepsTheWindowAboveAWindowMappedOverIt) {
    struct Case {
        const char* why;
        const char* ini;
        bool above;
    };
    const Case cases[] = {
        {"on top", "[Settings]\nOnTop=1\n", true},
        {"not on top: the new window stays over it", "[Settings]\nOnTop=0\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        MagnifierSession m(X(), c.ini);
        m.start();
        Geometry g = X().frameGeometry(m.top());
        unsigned long frame = X().topLevelOf(m.top());
        int cx = g.x + g.width / 2, cy = g.y + g.height / 2;
        ASSERT_TRUE(m.sync());
        ManagedWindow other(g.x + 20, g.y + 20, g.width / 2, g.height / 2);
        ASSERT_TRUE(X().waitUntil([&] { return X().geometry(other.window()).mapped; }));
        bool above = X().waitUntil([&] { return X().topLevelAt(cx, cy) == frame; }, std::chrono::seconds(2));
        m.sync();
        EXPECT_EQ(above, c.above) << "at the window's centre: " << std::hex << X().topLevelAt(cx, cy) << " frame " << frame << m.process().stderrText();
        // Where the window manager keeps the above state, another window's raise does not pass it.
        if (!c.above || X().windowManagerRunning()) continue;

        // Another window that keeps itself on top as well: the magnifier gives way after a few rounds.
        int takenBack = 0;
        bool wasAbove = true;
        X().waitUntil(
            [&] {
                bool isAbove = X().topLevelAt(cx, cy) == frame;
                if (isAbove && !wasAbove) ++takenBack;
                if (isAbove) other.raise();
                wasAbove = isAbove;
                return false;
            },
            std::chrono::seconds(2));
        EXPECT_LE(takenBack, 4) << "the two windows went on raising each other";
        EXPECT_NE(X().topLevelAt(cx, cy), frame);
        EXPECT_TRUE(m.sync());
    }
}

}  // namespace

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

// The system menu's Move and Size where the program leads them: twm has no request for it, and
// fluxbox takes the request but leaves the keyboard alone.
TEST_F(WindowManagerTest, TheSystemMenusMoveAndSizeFollowTheKeysAndTheMouse) {
    // Each window manager that leads them has its own steps and keys.
    std::string wm = X().windowManagerName();
    if (!wm.empty() && wm != "Fluxbox") GTEST_SKIP() << wm << " leads the move and the size itself";
    struct Case {
        const char* why;
        const char* item;
        std::vector<const char*> keys;
        testx::Point drag;  // the pointer's way after the keys, in two halves
        const char* endKey;  // else a left click ends it
        int dx, dy, dw, dh;  // which way the frame's place and size go
    };
    const Case cases[] = {
        {"moved by the arrows and kept with Enter", "m", {"Right", "Right", "Right", "Down", "Down"}, {}, "Return", 1, 1, 0, 0},
        {"moved by the mouse and kept with a click", "m", {}, {60, 40}, nullptr, 1, 1, 0, 0},
        {"a move put back with Escape", "m", {"Right", "Right", "Up"}, {}, "Escape", 0, 0, 0, 0},
        {"sized by the arrows: the first picks the edge", "s", {"Right", "Right", "Right", "Down", "Down", "Down"}, {},
         "Return", 0, 0, 1, 1},
        {"sized by the mouse towards the bottom right", "s", {}, {60, 40}, nullptr, 0, 0, 1, 1},
        {"a size put back with Escape", "s", {"Right", "Right", "Right"}, {}, "Escape", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        MagnifierSession m(X());
        m.start();
        Geometry c0 = m.clientGeometry();
        testx::Point inPicture{c0.x + c0.width / 2, c0.y + c0.height / 2};
        X().movePointer(inPicture.x, inPicture.y);
        unsigned long frame = X().topLevelOf(m.top());
        ASSERT_TRUE(X().waitUntil([&] { unsigned long f = X().inputFocus(); return f > 1 && X().topLevelOf(f) == frame; }));
        // Where it first opens, once the window manager has framed it.
        Geometry work = X().workArea();
        ASSERT_TRUE(X().waitUntil([&] { return CentredOn(X().frameGeometry(m.top()), work); }, std::chrono::seconds(3)));
        Geometry before = X().frameGeometry(m.top());
        std::size_t menus = m.messages(kWmInitMenu).size(), commands = m.messages(kWmSysCommand).size();
        // The picture's pointer, which the picture shows again when the menu has closed.
        std::vector<std::uint32_t> cursor = X().cursorImage().argb;
        X().click(inPicture.x, inPicture.y, 3);
        ASSERT_TRUE(m.waitFor([&] { return m.messages(kWmInitMenu).size() > menus; }) && m.sync());
        // Out of the way of the menu, which opened at the centre.
        X().movePointer(c0.x + 4, c0.y + 4);
        X().keyTap(c.item);
        ASSERT_TRUE(m.waitFor([&] { return m.messages(kWmSysCommand).size() > commands; }));
        // Once it has the keys, the pointer goes to the window's centre and shows the move.
        Geometry top = X().geometry(m.top());
        testx::Point centre{top.x + (top.width - 1) / 2, top.y + (top.height - 1) / 2};
        ASSERT_TRUE(X().waitUntil([&] { return X().pointer() == centre && X().cursorImage().argb != cursor; },
                                  std::chrono::seconds(3)))
            << "no move or size began";
        for (const char* key : c.keys) X().keyTap(key);
        if (c.drag.x || c.drag.y) {
            for (int half = 0; half < 2; ++half) {
                testx::Point p = X().pointer();
                X().movePointer(p.x + c.drag.x / 2, p.y + c.drag.y / 2);
                m.sync();
            }
        }
        // Every way changes the frame before its end keeps or undoes it.
        auto same = [&](const Geometry& g) {
            return g.x == before.x && g.y == before.y && g.width == before.width && g.height == before.height;
        };
        EXPECT_TRUE(X().waitUntil([&] { return !same(X().frameGeometry(m.top())); }, std::chrono::seconds(3)));
        if (c.endKey)
            X().keyTap(c.endKey);
        else
            X().click(X().pointer().x, X().pointer().y);
        auto settled = [&] {
            Geometry g = X().frameGeometry(m.top());
            return Sign(g.x - before.x) == c.dx && Sign(g.y - before.y) == c.dy && Sign(g.width - before.width) == c.dw &&
                   Sign(g.height - before.height) == c.dh;
        };
        EXPECT_TRUE(X().waitUntil(settled, std::chrono::seconds(3)))
            << "from " << Describe(before) << " to " << Describe(X().frameGeometry(m.top()));
        // The keys went to the move alone, and once it is over they reach the program again
        // (over the picture, where twm sends them).
        EXPECT_TRUE(m.sync());
        EXPECT_TRUE(m.messages(kWmKeyDown).empty()) << m.messages(kWmKeyDown).front();
        Geometry after = m.clientGeometry();
        X().movePointer(after.x + after.width / 2, after.y + after.height / 2);
        X().keyTap("F5");
        EXPECT_TRUE(m.waitFor([&] { return !m.messages(kWmKeyDown).empty(); })) << "the keys reach the program again";
    }
}

}  // namespace
