// The Preferences dialog driven from the keyboard as a user would: Alt+E, P opens it, Tab
// walks the controls in template order, Space toggles, Home and End pick list entries.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/MagnifierSession.h"
#include "tests/support/Messages.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/XSession.h"

using testx::Geometry;
using testx::MagnifierSession;

namespace {

using PreferencesTest = testx::ScreenTest;

// Closing the dialog must leave a value for each of these in the settings file, whether by OK or
// by Cancel.
const char* const kSevenKeys[] = {"Crosshair", "CenterZoom", "Magnify", "NoMouse", "Grid", "AutoUpdate", "OnTop"};

// Opens the dialog through the menu; returns its window, 0 if it did not come.
unsigned long OpenPreferences(testx::XSession& x, MagnifierSession& m) {
    x.keyTap("e", {"Alt_L"});
    x.keyTap("p");
    const unsigned long dialog = m.waitForDialog("Orbisk Preferences");
    m.sync();
    return dialog;
}

// Unmapped counts as closed; the result is false if the dialog is still up when the wait ends.
bool Closed(testx::XSession& x, unsigned long dialog) {
    return x.waitUntil([&] { return !x.geometry(dialog).mapped; });
}

// Gives what follows the last space, "x3" for a title ending in " x3". With no space at all, npos
// + 1 wraps to 0 and the whole title comes back.
std::string TitleEnd(MagnifierSession& m) {
    std::string t = m.title();
    return t.substr(t.rfind(' ') + 1);
}

TEST_F(PreferencesTest, OpensCentredOnTheMagnifierAboveItWithTheMenuAndScrollBarInactive) {
    // Auto update has to be on from the start, because the test later expects captures to follow
    // the pointer with no other input.
    MagnifierSession m(X(), "[Settings]\nAutoUpdate=1\n");
    m.start();
    unsigned long dialog = OpenPreferences(X(), m);
    ASSERT_TRUE(dialog);
    Geometry d = X().geometry(dialog), top = X().geometry(m.top());
    EXPECT_NEAR(d.x + d.width / 2, top.x + top.width / 2, 2);
    EXPECT_NEAR(d.y + d.height / 2, top.y + top.height / 2, 30);
    EXPECT_TRUE(X().hasNetWmState(dialog, "_NET_WM_STATE_ABOVE")) << "above the top-most magnifier";

    // The timer keeps ticking: auto update follows the pointer under the open dialog.
    X().movePointer(150, 900);
    // The pointer's move takes a timer tick to show, so this waits until the latest capture is
    // centred on (150, 900).
    EXPECT_TRUE(m.waitFor([&] {
        std::vector<testx::Area> grabs = m.grabs();
        return !grabs.empty() && grabs.back().x + grabs.back().width / 2 == 150 &&
               grabs.back().y + grabs.back().height / 2 == 900;
    })) << "the timer keeps ticking";

    // The magnifier's scroll bar takes no clicks while the dialog is up.
    Geometry c = m.clientGeometry();
    // Counted before the click and again after the sync, so a scroll message the click had caused
    // would be in the second count.
    std::size_t scrolls = m.messages(kWmHScroll).size();
    // The bar lies just below the client area; this point is 6 pixels under its edge and 6 in from
    // the right.
    X().click(c.x + c.width - 6, c.y + c.height + 6);
    ASSERT_TRUE(m.sync());
    EXPECT_EQ(m.messages(kWmHScroll).size(), scrolls);

    X().keyTap("Escape");
    EXPECT_TRUE(Closed(X(), dialog));
}

TEST_F(PreferencesTest, OkAndCancelCopyBackSaveAndRetitle) {
    struct Case {
        const char* why;
        std::vector<const char*> keys;  // typed into the dialog, its focus starting on the list
        const char* title;              // the title's end afterwards
        const char* magnify;            // and the stored factor
        bool onTop;
    };
    // The focus starts on the list and Always on Top is the sixth box, hence six Tabs. The
    // settings given name only Magnify, so the window is on top by default until that box is
    // unchecked.
    const Case cases[] = {
        {"OK with nothing touched stores the current settings", {"Return"}, "x3", "3", true},
        {"the last entry is x 16", {"End", "Return"}, "x16", "16", true},
        {"the first entry is Normal", {"Home", "Return"}, "x1", "1", true},
        {"Cancel after unchecking Always on Top changes nothing but still saves",
         {"Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "space", "Escape"}, "x3", "3", true},
        {"unchecking Always on Top and OK", {"Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "space", "Return"}, "x3", "3",
         false},
    };
    for (const Case& c : cases) {
        // Each case starts its own program from the same settings, so nothing an earlier case
        // saved carries over.
        MagnifierSession m(X(), "[Settings]\nMagnify=3\n");
        m.start();
        unsigned long dialog = OpenPreferences(X(), m);
        ASSERT_TRUE(dialog) << c.why;
        for (const char* key : c.keys) X().keyTap(key);
        ASSERT_TRUE(Closed(X(), dialog)) << c.why;
        ASSERT_TRUE(m.sync()) << c.why << m.process().stderrText();
        EXPECT_EQ(TitleEnd(m), c.title) << c.why;
        std::string ini = m.readIni();
        // The settings began with Magnify alone, so finding all seven keys shows that a save took
        // place, after Escape as well.
        for (const char* key : kSevenKeys) EXPECT_NE(testx::IniValue(ini, key), "") << c.why << ": " << key << " saved";
        EXPECT_EQ(testx::IniValue(ini, "Magnify"), c.magnify) << c.why;
        // Asks the window itself, not the file: the setting must have taken effect in the running
        // program.
        EXPECT_EQ(X().hasNetWmState(m.top(), "_NET_WM_STATE_ABOVE"), c.onTop) << c.why;
    }
}

TEST_F(PreferencesTest, EachCheckBoxLandsInItsOwnFieldInTabOrder) {
    // Tab order is template order: list, then the six boxes.
    struct Case {
        int tabs;
        const char* key;
        const char* before;
    };
    // No settings are given to the session, so `before` is the program's default for each box, and
    // `tabs` is the box's distance from the list.
    const Case cases[] = {{1, "Crosshair", "1"}, {2, "CenterZoom", "1"}, {3, "NoMouse", "0"},
                          {4, "Grid", "0"},      {5, "AutoUpdate", "0"}, {6, "OnTop", "1"}};
    for (const Case& c : cases) {
        MagnifierSession m(X());
        m.start();
        unsigned long dialog = OpenPreferences(X(), m);
        ASSERT_TRUE(dialog) << c.key;
        for (int i = 0; i < c.tabs; ++i) X().keyTap("Tab");
        X().keyTap("space");
        X().keyTap("Return");
        ASSERT_TRUE(Closed(X(), dialog)) << c.key;
        ASSERT_TRUE(m.sync());
        std::string ini = m.readIni();
        // The list was passed over without a choice, so the factor must still be its default.
        EXPECT_EQ(testx::IniValue(ini, "Magnify"), "1") << "toggled " << c.key;
        // All six fields are read after each toggle. A box tied to its neighbour's field would
        // show twice: its own value unchanged and the neighbour's flipped.
        for (const Case& other : cases) {
            // The std::string makes this compare the text; two plain pointers would be compared by
            // address.
            std::string flipped = other.before == std::string("1") ? "0" : "1";
            EXPECT_EQ(testx::IniValue(ini, other.key), other.key == c.key ? flipped : other.before)
                << "toggled " << c.key << ", read " << other.key;
        }
    }
}

TEST_F(PreferencesTest, EnterAndSpaceActOnTheFocusedButtonAndTheDefaultOnlyElsewhere) {
    // From the list, nine stops round: the list, six boxes, OK, Cancel. "End" picks x 16, so the
    // stored factor tells OK (16) from Cancel (3).
    struct Case {
        const char* why;
        std::vector<const char*> keys;
        const char* magnify;
    };
    // Seven Tabs from the list stop at OK, eight at Cancel and nine are back on the list. In the
    // last case a Home that missed the list would leave the 16 that End picked, so the stored 1
    // shows where the focus was.
    const Case cases[] = {
        {"Enter on the focused Cancel cancels", {"End", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Return"}, "3"},
        {"Space on the focused Cancel cancels", {"End", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "space"}, "3"},
        {"Enter on the focused OK confirms", {"End", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Return"}, "16"},
        {"Space on the focused OK confirms", {"End", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "space"}, "16"},
        {"Enter on a check box goes to the default, OK", {"End", "Tab", "Return"}, "16"},
        {"Shift+Tab from the list reaches Cancel at once", {"End", "Shift+Tab", "Return"}, "3"},
        {"nine Tabs come back to the list, where Home picks Normal",
         {"End", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Home", "Return"}, "1"},
    };
    for (const Case& c : cases) {
        MagnifierSession m(X(), "[Settings]\nMagnify=3\n");
        m.start();
        unsigned long dialog = OpenPreferences(X(), m);
        ASSERT_TRUE(dialog) << c.why;
        // Taken as std::string so that the comparison below is by text. "Shift+Tab" is this
        // table's own spelling, sent as Tab with Shift held.
        for (std::string key : c.keys) {
            if (key == "Shift+Tab")
                X().keyTap("Tab", {"Shift_L"});
            else
                X().keyTap(key.c_str());
        }
        ASSERT_TRUE(Closed(X(), dialog)) << c.why;
        ASSERT_TRUE(m.sync()) << c.why;
        EXPECT_EQ(testx::IniValue(m.readIni(), "Magnify"), c.magnify) << c.why;
    }
}

// Pixels per 4 horizontal and 8 vertical dialog units, as the layer rounds them, found from the
// dialog's size in pixels and in units.
struct Units {
    // Zero means that no unit size fitted; callers must check before they use it to find anything.
    int x = 0, y = 0;
};

// Tries each size from 1 to 63 and keeps the one that gives the dialog's pixels. For 152 units
// across, 8 pixels per 4 units gives 152 * 8 / 4 = 304. One step more adds 38 pixels, so two sizes
// cannot fit the same width.
Units UnitsOf(const Geometry& dialog, int cx, int cy) {
    Units u;
    for (int b = 1; b < 64; ++b) {
        if (std::lround(cx * b / 4.0) == dialog.width) u.x = b;
        if (std::lround(cy * b / 8.0) == dialog.height) u.y = b;
    }
    return u;
}

// The outer three pixels of a push button at (x, y) in dialog units, 50 x 14 units large:
// where a default button's frame shows. The label inside is left out.
testx::Image ButtonEdge(const Geometry& dialog, Units u, int x, int y) {
    // Turns units into screen pixels from the dialog's corner: x = 88 at 8 pixels per 4 units is
    // 176 pixels in.
    int left = dialog.x + static_cast<int>(std::lround(x * u.x / 4.0));
    int top = dialog.y + static_cast<int>(std::lround(y * u.y / 8.0));
    int w = static_cast<int>(std::lround(50 * u.x / 4.0)), h = static_cast<int>(std::lround(14 * u.y / 8.0));
    testx::Image img = testx::ScreenTest::X().grabRoot(left, top, w, h);
    // The labels of OK and Cancel differ, so the inside is set to 0 in every image; what then
    // differs between two buttons is the frame.
    for (int j = 3; j < h - 3; ++j)
        for (int i = 3; i < w - 3; ++i) img.pixels[static_cast<std::size_t>(j) * w + i] = 0;
    return img;
}

// Compares pixel by pixel over the shorter of the two and does not report a difference in size, so
// it is meant for images of equal size.
int Differences(const testx::Image& a, const testx::Image& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
    return n;
}

TEST_F(PreferencesTest, OkLooksDefaultAndTheLookMovesToAFocusedButton) {
    MagnifierSession m(X());
    m.start();
    unsigned long dialog = OpenPreferences(X(), m);
    ASSERT_TRUE(dialog);
    Geometry d = X().geometry(dialog);
    Units u = UnitsOf(d, 152, 141);
    ASSERT_TRUE(u.x && u.y) << d.width << "x" << d.height;
    // Each call grabs the screen anew, while the images stored below keep the look from before any
    // key was pressed.
    auto ok = [&] { return ButtonEdge(d, u, 88, 9); };
    auto cancel = [&] { return ButtonEdge(d, u, 88, 26); };
    testx::Image okDefault = ok(), cancelPlain = cancel();
    EXPECT_GT(Differences(okDefault, cancelPlain), 20) << "the default OK is framed, Cancel is not";

    // Eight stops from the list: past the six boxes and OK, on to Cancel.
    for (int i = 0; i < 8; ++i) X().keyTap("Tab");
    ASSERT_TRUE(m.sync());
    // Cancel's first look serves as the picture of an unframed button, for OK too. The repaint may
    // come after the key, so the grab is repeated until it matches.
    EXPECT_TRUE(X().waitUntil([&] { return Differences(ok(), cancelPlain) == 0; }))
        << "with the focus on Cancel, OK looks like any button";
    EXPECT_GT(Differences(cancel(), cancelPlain), 20) << "and Cancel is the default";

    X().keyTap("Tab");  // back on the list, not a push button: OK is the default again
    // Both buttons must return exactly to their first look, so a frame left behind on Cancel would
    // fail as well.
    EXPECT_TRUE(X().waitUntil([&] { return Differences(ok(), okDefault) == 0 && Differences(cancel(), cancelPlain) == 0; }));
    X().keyTap("Escape");
    EXPECT_TRUE(Closed(X(), dialog));
}

// The highlight's colour.
bool StrongBlue(std::uint32_t p) { return (p & 0xFF) > ((p >> 16) & 0xFF) + 80; }
// The entries' text.
bool Dark(std::uint32_t p) { return ((p >> 16) & 0xFF) < 100 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 100; }

// A dialog opened from the keyboard shows its focused control's cue at once; one opened with
// the mouse shows it from the first Tab on.
TEST_F(PreferencesTest, TheFocusCueShowsAtOnceWhenTheKeyboardOpensTheDialog) {
    struct Case {
        const char* why;
        bool byMouse;
        int tabs;  // nine come back round to the list
    };
    const Case cases[] = {
        {"opened with the mouse: the focused list shows no cue", true, 0},
        {"opened from the keyboard: the cue at once", false, 0},
        {"opened with the mouse, then Tabs round to the list: the same cue", true, 9},
    };
    std::vector<testx::Image> lists;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        MagnifierSession m(X());
        m.start();
        unsigned long dialog = 0;
        if (c.byMouse) {
            // Edit, the second pop-up of the bar, then its last item.
            Geometry top = X().geometry(m.top()), client = m.clientGeometry();
            std::size_t before = X().overrideRedirectWindows().size();
            X().click(top.x + 54, (top.y + client.y) / 2);
            ASSERT_TRUE(X().waitUntil([&] { return X().overrideRedirectWindows().size() > before; }));
            ASSERT_TRUE(m.sync());
            Geometry menu = X().geometry(X().overrideRedirectWindows().back());
            X().click(menu.x + 20, menu.y + menu.height - 10);
            dialog = m.waitForDialog("Orbisk Preferences");
        } else {
            dialog = OpenPreferences(X(), m);
        }
        ASSERT_TRUE(dialog);
        for (int i = 0; i < c.tabs; ++i) X().keyTap("Tab");
        ASSERT_TRUE(m.sync());
        Geometry d = X().geometry(dialog);
        Units u = UnitsOf(d, 152, 141);
        ASSERT_TRUE(u.x && u.y);
        // The list's box: 45 units wide, as high as a line of its font.
        lists.push_back(X().grabRoot(d.x + static_cast<int>(std::lround(16 * u.x / 4.0)),
                                     d.y + static_cast<int>(std::lround(20 * u.y / 8.0)),
                                     static_cast<int>(std::lround(45 * u.x / 4.0)), u.y + 6));
        X().keyTap("Escape");
        EXPECT_TRUE(Closed(X(), dialog));
    }
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_GT(Differences(lists[0], lists[1]), 20) << "the keyboard's dialog shows the cue";
    EXPECT_EQ(Differences(lists[1], lists[2]), 0) << "as a Tab shows it";
}

// The rows of the image that a strong blue, the highlighted entry's colour, crosses most of the
// way: one entry's height.
int HighlightRows(const testx::Image& img) {
    int rows = 0;
    for (int y = 0; y < img.height; ++y) {
        int n = 0;
        for (int x = 0; x < img.width; ++x) n += StrongBlue(img.at(x, y));
        rows += n > img.width / 3;
    }
    return rows;
}

// The blank rows under the last entry's text, left of the list's scroll bar.
int BlankRowsAtTheBottom(const testx::Image& img) {
    for (int y = img.height - 1; y >= 0; --y)
        for (int x = 0; x < img.width / 2; ++x)
            if (Dark(img.at(x, y))) return img.height - 1 - y;
    return img.height;
}

TEST_F(PreferencesTest, TheOpenListHangsBelowTheBoxAsHighAsTheTemplateSaysWithTheCurrentEntryShown) {
    // The template's 62 units run from the box's top to the open list's bottom, which shows
    // whole entries only.
    struct Case {
        const char* why;
        const char* stored;
        int wheelDown = 0;  // notches turned with the pointer over the open list
    };
    const Case cases[] = {
        {"the first entry current", "1"},
        {"an entry far down the list current: it is scrolled into view", "12"},
        {"the last entry current, the wheel turned on down: no blank row follows it", "16", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        MagnifierSession m(X(), std::string("[Settings]\nMagnify=") + c.stored + "\n");
        m.start();
        unsigned long dialog = OpenPreferences(X(), m);
        ASSERT_TRUE(dialog);
        Geometry d = X().geometry(dialog);
        Units u = UnitsOf(d, 152, 141);
        ASSERT_TRUE(u.x && u.y);
        auto px = [](int dlu, int unit, int per) { return static_cast<int>(std::lround(dlu * unit / static_cast<double>(per))); };
        int boxLeft = d.x + px(16, u.x, 4), boxTop = d.y + px(20, u.y, 8), bottom = boxTop + px(62, u.y, 8);
        std::size_t before = X().overrideRedirectWindows().size();
        X().keyTap("Down", {"Alt_L"});
        ASSERT_TRUE(X().waitUntil([&] { return X().overrideRedirectWindows().size() > before; }));
        ASSERT_TRUE(m.sync());
        Geometry list = X().geometry(X().overrideRedirectWindows().back());
        if (c.wheelDown) {
            X().movePointer(list.x + list.width / 3, list.y + list.height / 2);
            for (int i = 0; i < c.wheelDown; ++i) {
                X().buttonDown(5);
                X().buttonUp(5);
            }
            ASSERT_TRUE(m.sync());
        }
        testx::Image shown = X().grabRoot(list.x, list.y, list.width, list.height);
        int row = HighlightRows(shown);
        ASSERT_GT(row, 5) << "the current entry is in view, highlighted";
        EXPECT_NEAR(list.x, boxLeft, 1);
        EXPECT_GT(list.y, boxTop + px(8, u.y, 8)) << "below the box, not over it";
        int listBottom = list.y + list.height;
        EXPECT_LE(listBottom, bottom + 1) << "list " << list.y << "+" << list.height;
        EXPECT_GT(listBottom, bottom - row) << "short of the template's bottom by less than an entry";
        EXPECT_LT(BlankRowsAtTheBottom(shown), row) << "the last entry in view reaches the list's bottom";
        X().keyTap("Escape");
        ASSERT_TRUE(X().waitUntil([&] { return X().overrideRedirectWindows().size() == before; }));
        X().keyTap("Escape");
        EXPECT_TRUE(Closed(X(), dialog));
    }
}

TEST_F(PreferencesTest, AutoUpdateSwitchedOnFollowsThePointerAfterOk) {
    MagnifierSession m(X());
    m.start();
    unsigned long dialog = OpenPreferences(X(), m);
    ASSERT_TRUE(dialog);
    // The fifth stop from the list is the AutoUpdate box, which is off by default, so Space
    // switches it on.
    for (int i = 0; i < 5; ++i) X().keyTap("Tab");
    X().keyTap("space");
    X().keyTap("Return");
    ASSERT_TRUE(Closed(X(), dialog));
    // Near the upper right corner a capture cannot be centred on the pointer without leaving the
    // screen, so it is expected flush with the top and right edges. The program is not restarted,
    // so this also shows that OK applies the setting at once.
    X().movePointer(1200, 60);
    EXPECT_TRUE(m.waitFor([&] {
        std::vector<testx::Area> grabs = m.grabs();
        return !grabs.empty() && grabs.back().y == 0 && grabs.back().x + grabs.back().width == X().screenWidth();
    }));
}

}  // namespace
