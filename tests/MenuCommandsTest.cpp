// The menu bar and F5 through real keys and clicks, and the clipboard as another program reads
// it: the copied image is checked pixel for pixel against the screen it was taken from.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "res/ProductVersion.h"
#include "res/resource.h"
#include "tests/support/ClipboardManager.h"
#include "tests/support/ClipboardReader.h"
#include "tests/support/MagnifierSession.h"
#include "tests/support/Messages.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/ScreenModel.h"
#include "tests/support/WindowProbes.h"
#include "tests/support/XSession.h"

namespace testx {
// Sends real keys and clicks to a running program, then judges each command by the traced
// messages, grabs and clipboard lines, the saved settings, the window's state or the pixels. A
// test takes a Mark before it acts, and CommandSince, LinesSince and GrabsSince skip what was
// traced earlier, so start-up captures don't count. Choose joins the usual steps: mark, keys, wait
// for the command, sync. The tests build their own MagnifierSession objects but share the X
// session behind X().
void PrintTo(const Area& a, std::ostream* os) { *os << a.width << "x" << a.height << " at " << a.x << "," << a.y; }
}  // namespace testx

using testx::Area;
using testx::Geometry;
using testx::Image;
using testx::MagnifierSession;

namespace {

constexpr unsigned kExit = ID_FILE_EXIT;
constexpr unsigned kPreferences = ID_EDIT_PREFERENCES;
constexpr unsigned kAbout = ID_HELP_ABOUT;
constexpr unsigned kRefresh = ID_VIEW_REFRESH;
constexpr unsigned kCopy = ID_EDIT_COPY_TO_CLIPBOARD;
constexpr unsigned kAutoUpdate = ID_VIEW_AUTO_UPDATE;
constexpr unsigned kAlwaysOnTop = ID_VIEW_ALWAYS_ON_TOP;

using MenuCommandsTest = testx::ScreenTest;
// Lets the free helpers and lambdas below reach the fixture's X session, since they are not
// members of it.
testx::XSession& X() { return testx::ScreenTest::X(); }

// Where a test stands in the program's trace, so that it looks only at what came after.
struct Mark {
    // Sizes of three separate lists, each used later as the index of its first new entry. This
    // holds only while the lists grow at the end.
    std::size_t lines, commands, grabs;
};

// Take the mark before sending input; one taken afterwards may already count the command it should
// find.
Mark MarkOf(const MagnifierSession& m) { return {m.trace().size(), m.messages(kWmCommand).size(), m.grabs().size()}; }

bool CommandSince(const MagnifierSession& m, const Mark& from, unsigned id) {
    std::vector<std::string> commands = m.messages(kWmCommand);
    // The spaces on both sides make the id match as a whole number: looking for 10 does not accept
    // 101.
    std::string code = " 0x0111 " + std::to_string(id) + " ";
    for (std::size_t i = from.commands; i < commands.size(); ++i)
        if (commands[i].find(code) != std::string::npos) return true;
    return false;
}

// Gives the matching lines in trace order, so callers can compare the whole list and catch an
// extra line as well as a wrong one.
std::vector<std::string> LinesSince(const MagnifierSession& m, const Mark& from, const std::string& prefix) {
    std::vector<std::string> trace = m.trace(), out;
    for (std::size_t i = from.lines; i < trace.size(); ++i)
        if (trace[i].starts_with(prefix)) out.push_back(trace[i]);
    return out;
}

std::vector<Area> GrabsSince(const MagnifierSession& m, const Mark& from) {
    std::vector<Area> grabs = m.grabs();
    // The clamp keeps the start iterator within the list: a mark of 5 on a list of 3 gives an
    // empty result instead of reading past the end.
    return {grabs.begin() + static_cast<std::ptrdiff_t>(std::min(from.grabs, grabs.size())), grabs.end()};
}

// Alt and the pop-up's mnemonic, then the item's; returns once the command has been handled.
bool Choose(MagnifierSession& m, const char* popup, const char* item, unsigned id) {
    Mark from = MarkOf(m);
    X().keyTap(popup, {"Alt_L"});
    X().keyTap(item);
    // If the command does not arrive in time, the sync is skipped and the result is false; false
    // can therefore mean either step failed.
    return m.waitFor([&] { return CommandSince(m, from, id); }) && m.sync();
}

// The client-sized area around the screen's centre, where the first capture is taken.
Area CentreCapture(MagnifierSession& m) {
    Geometry c = m.clientGeometry();
    // Screen and client are halved separately, which matters for odd sizes: a 1280 wide screen and
    // a 301 wide client give 640 - 150 = 490, while halving the difference would give 489.
    return {X().screenWidth() / 2 - c.width / 2, X().screenHeight() / 2 - c.height / 2, c.width, c.height};
}

// Empty both when nothing could be read in this type and when the bytes did not decode, so callers
// need a single check.
std::optional<Image> ClipboardImage(const char* mime) {
    std::optional<std::string> bytes = testx::ReadClipboard(mime);
    return bytes ? testx::DecodeImage(*bytes) : std::nullopt;
}

testx::Expectation PatternAt(const Area& a) { return testx::Zoomed(testx::ScreenTest::X(), a, 0, 0, a.width, a.height, 0); }

testx::Expectation Same(const Image& image) {
    // The image is captured by value, so the returned function stays valid after the argument is
    // gone.
    return [image](int x, int y) { return image.at(x, y); };
}

TEST_F(MenuCommandsTest, EachCommandThroughRealInputDoesItsWork) {
    // The choose step only sends input; the loop marks the trace before it and waits for the id
    // after it. With a null effect, the arrival of the command is the whole check.
    struct Row {
        const char* why;
        std::function<void(MagnifierSession&)> choose;
        unsigned id;
        // Runs once the command has been handled; `from` is where the trace stood before it.
        std::function<void(MagnifierSession&, const Mark& from)> effect;
    };
    // Sends the same keys as Choose but without waiting, because the loop does that and the Exit
    // row has no running program to sync with afterwards.
    auto keys = [](const char* popup, const char* item) {
        return [=](MagnifierSession&) {
            X().keyTap(popup, {"Alt_L"});
            X().keyTap(item);
        };
    };
    auto f10 = [](const char* item) {
        return [=](MagnifierSession&) {
            X().keyTap("F10");
            X().keyTap(item);
        };
    };
    const Row rows[] = {
        {"Copy puts the client-sized capture on the clipboard and captures again", keys("e", "c"), kCopy,
         [](MagnifierSession& m, const Mark& from) {
             Area centre = CentreCapture(m);
             EXPECT_EQ(LinesSince(m, from, "clipboard "),
                       std::vector<std::string>{"clipboard " + std::to_string(centre.width) + " " +
                                                std::to_string(centre.height)});
             // Comparing the whole list demands exactly one new grab, so a second refresh would
             // fail too.
             EXPECT_EQ(GrabsSince(m, from), std::vector<Area>{centre});
             // Under the sanitizers a status of 0 also says the handed-over image was freed.
             X().closeWindow(m.top());
             EXPECT_EQ(m.process().waitExit(std::chrono::seconds(10)), std::optional<int>(0));
         }},
        {"Refresh captures again around the focus point", keys("v", "r"), kRefresh,
         [](MagnifierSession& m, const Mark& from) {
             EXPECT_EQ(GrabsSince(m, from), std::vector<Area>{CentreCapture(m)});
         }},
        {"Auto Update makes the ticks follow the pointer, and reaches the store only when saved", keys("v", "a"),
         kAutoUpdate,
         [](MagnifierSession& m, const Mark& from) {
             // An area centred on 5,5 would begin off the screen, for a 300 wide client at 5 - 150
             // = -145; the expected area begins at 0,0 instead.
             Area atPointer{0, 0, m.clientGeometry().width, m.clientGeometry().height};  // pointer at 5,5
             // The capture comes with a later tick, not with the command, so this polls, and looks
             // at the last grab because others may come before it.
             EXPECT_TRUE(m.waitFor([&] {
                 std::vector<Area> grabs = GrabsSince(m, from);
                 return !grabs.empty() && grabs.back() == atPointer;
             }));
             // Read while the program still runs, to show that the switch alone has not changed
             // the file; the same key is read again after the exit.
             EXPECT_EQ(testx::IniValue(m.readIni(), "AutoUpdate"), "0");
             X().closeWindow(m.top());
             ASSERT_EQ(m.process().waitExit(std::chrono::seconds(10)), std::optional<int>(0));
             EXPECT_EQ(testx::IniValue(m.readIni(), "AutoUpdate"), "1");
         }},
        {"Always on Top takes the window out of the top band", keys("v", "t"), kAlwaysOnTop,
         [](MagnifierSession& m, const Mark&) {
             // The window manager updates this property in its own time, so one immediate look
             // could still see the old state.
             EXPECT_TRUE(m.waitFor([&] { return !X().hasNetWmState(m.top(), "_NET_WM_STATE_ABOVE"); }));
         }},
        {"Preferences is reached by its mnemonic", keys("e", "p"), kPreferences, nullptr},
        {"About, chosen with the mouse from the pop-up at the bar's right end", [](MagnifierSession& m) {
             Geometry top = X().geometry(m.top()), client = m.clientGeometry();
             // Aims 12 pixels inside the right edge and halfway between the window's top and the
             // client area: with tops at 100 and 120, barY is 110.
             int x = top.x + top.width - 12, barY = (top.y + client.y) / 2;
             std::size_t menus = m.messages(kWmInitMenu).size();
             X().click(x, barY);
             // The second click must wait for the menu to open, or it would land on the client
             // area. A failed assertion leaves only this lambda; the loop then still waits for the
             // command.
             ASSERT_TRUE(m.waitFor([&] { return m.messages(kWmInitMenu).size() > menus; }));
             ASSERT_TRUE(m.sync());
             X().click(x, client.y + 8);  // the pop-up's first item, just below the bar
         },
         kAbout, nullptr},
        {"Exit, from F10, saves the settings and ends the program", f10("x"), kExit,
         [](MagnifierSession& m, const Mark&) {
             // The file is read only after the process has ended, when the saving is over.
             ASSERT_EQ(m.process().waitExit(std::chrono::seconds(10)), std::optional<int>(0));
             std::string ini = m.readIni();
             EXPECT_EQ(testx::IniValue(ini, "Magnify"), "5");
             EXPECT_EQ(testx::IniValue(ini, "Crosshair"), "1") << "written, not only kept:\n" << ini;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // AutoUpdate=0 keeps ticks from adding grabs to the exact lists above and gives the Auto
        // Update row its starting state. Crosshair is left out, so finding it after Exit shows
        // that the program wrote it. A new session for each row keeps one row's switches from
        // reaching the next.
        MagnifierSession m(X(), "[Settings]\nMagnify=5\nAutoUpdate=0\n");
        m.start();
        Mark from = MarkOf(m);
        row.choose(m);
        ASSERT_TRUE(m.waitFor([&] { return CommandSince(m, from, row.id); }));
        // After Exit the program may already be gone, so there is nothing to sync with.
        if (row.id != kExit) {
            ASSERT_TRUE(m.sync());
        }
        if (row.effect) row.effect(m, from);
    }
}

// Help stands apart at the bar's right end, but the keyboard and the pointer reach it as they
// reach the other pop-ups.
TEST_F(MenuCommandsTest, HelpIsReachedAsTheBarsOtherMenusAre) {
    using Keys = std::vector<std::vector<const char*>>;  // each: the key, then its modifiers
    struct Path {
        const char* why;
        Keys keys;
        unsigned id;  // the command chosen at the end
        bool slideFromView = false;
    };
    const Path paths[] = {
        {"Alt alone highlights File, which Down opens", {{"Alt_L"}, {"Down"}, {"Return"}}, kExit},
        {"Alt alone, then Right thrice reaches Help", {{"Alt_L"}, {"Right"}, {"Right"}, {"Right"}, {"Down"}, {"Return"}},
         kAbout},
        {"F10 opens File; Left slides round to Help, its first item chosen", {{"F10"}, {"Left"}, {"Return"}}, kAbout},
        {"Right from View goes on to Help", {{"v", "Alt_L"}, {"Right"}, {"Return"}}, kAbout},
        {"Right from Help goes round to File", {{"h", "Alt_L"}, {"Right"}, {"Return"}}, kExit},
        {"Help's mnemonic, then the arrow inside it", {{"h", "Alt_L"}, {"Down"}, {"Return"}}, kAbout},
        {"the pointer slides from an open View onto Help, which opens", {}, kAbout, true},
    };
    // Each path on a program of its own; a failed one does not stop the others.
    auto run = [](const Path& path) {
        MagnifierSession m(X());
        m.start();
        Mark from = MarkOf(m);
        for (const std::vector<const char*>& key : path.keys) {
            if (key.size() > 1) X().keyTap(key[0], {key[1]});
            else X().keyTap(key[0]);
            // After the last key the program may already have gone.
            if (&key != &path.keys.back()) {
                ASSERT_TRUE(m.sync());
            }
        }
        if (path.slideFromView) {
            Geometry top = X().geometry(m.top()), client = m.clientGeometry();
            int barY = (top.y + client.y) / 2, helpX = top.x + top.width - 12;
            std::size_t opened = m.messages(kWmInitMenu).size();
            X().click(top.x + 90, barY);  // View, the third of the left-hand pop-ups
            ASSERT_TRUE(m.waitFor([&] { return m.messages(kWmInitMenu).size() > opened; }));
            ASSERT_TRUE(m.sync());
            opened = m.messages(kWmInitMenu).size();
            X().movePointer(helpX, barY);
            ASSERT_TRUE(m.waitFor([&] { return m.messages(kWmInitMenu).size() > opened; })) << "Help opened by the slide";
            ASSERT_TRUE(m.sync());
            X().click(helpX, client.y + 8);  // About, just below the bar
        }
        EXPECT_TRUE(m.waitFor([&] { return CommandSince(m, from, path.id); }));
        if (path.id == kExit) {
            EXPECT_EQ(m.process().waitExit(std::chrono::seconds(10)), std::optional<int>(0));
            return;
        }
        ASSERT_TRUE(m.sync());
        unsigned long about = X().findWindowByName("About Orbisk");
        ASSERT_NE(about, 0ul);
        X().keyTap("Escape");
        EXPECT_TRUE(X().waitUntil([&] { return !X().geometry(about).mapped; }));
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.why);
        run(path);
    }
}

TEST_F(MenuCommandsTest, CheckMarksFollowTheSwitchesAtTheNextOpening) {
    struct Step {
        const char* why;
        bool toggle;  // both switches, each through its menu item
        // The state numbers expected in the trace: 8 for a ticked item, 0 for an unticked one.
        unsigned autoUpdate, onTop;
    };
    // The steps share one session, so their order matters: each toggle starts from the state the
    // step before left.
    const Step steps[] = {
        {"as loaded: auto update off, always on top on", false, 0, 8},
        {"each toggled once", true, 8, 0},
        {"each toggled twice", true, 0, 8},
    };
    MagnifierSession m(X());
    m.start();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.why);
        if (step.toggle) {
            ASSERT_TRUE(Choose(m, "v", "a", kAutoUpdate));
            ASSERT_TRUE(Choose(m, "v", "t", kAlwaysOnTop));
        }
        // Marked after the toggles, because those opened the same pop-up and its older check lines
        // must not be counted.
        Mark from = MarkOf(m);
        X().keyTap("v", {"Alt_L"});
        std::map<unsigned, unsigned> checks;
        ASSERT_TRUE(m.waitFor([&] {
            // Each poll starts afresh and keeps the last state for each id; the wait ends once two
            // different items have been reported.
            checks.clear();
            for (const std::string& line : LinesSince(m, from, "check ")) {
                unsigned id = 0, state = 0;
                if (std::sscanf(line.c_str(), "check %u %u", &id, &state) == 2) checks[id] = state;
            }
            return checks.size() == 2;
        }));
        EXPECT_EQ(checks[kAutoUpdate], step.autoUpdate);
        EXPECT_EQ(checks[kAlwaysOnTop], step.onTop);
        // The first Escape closes the pop-up and the second leaves the menu bar, so the next
        // step's Alt key finds no menu open.
        X().keyTap("Escape");
        X().keyTap("Escape");
        ASSERT_TRUE(m.sync());
    }
}

TEST_F(MenuCommandsTest, AlwaysOnTopSwitchesTheAboveStateInPlace) {
    MagnifierSession m(X());
    m.start();
    // The id is kept from before the toggles, so a window created anew in its place would show up
    // as a different id.
    unsigned long window = m.top();
    ASSERT_TRUE(X().hasNetWmState(window, "_NET_WM_STATE_ABOVE"));
    // Must exist before the first toggle, since it can count only the unmaps that happen while it
    // watches.
    testx::UnmapWatch watch(window);
    for (bool above : {false, true}) {
        SCOPED_TRACE(above ? "toggled back on" : "toggled off");
        ASSERT_TRUE(Choose(m, "v", "t", kAlwaysOnTop));
        EXPECT_TRUE(m.waitFor([&] { return X().hasNetWmState(window, "_NET_WM_STATE_ABOVE") == above; },
                              std::chrono::seconds(2)));
        EXPECT_EQ(X().findWindowByName(ORBISK_NAME_VERSION), window) << "the same window, not a new one";
    }
    EXPECT_EQ(watch.count(), 0) << "the window was never unmapped";
}

TEST_F(MenuCommandsTest, CopyOffersTheUnmagnifiedCaptureToOtherPrograms) {
    // The expected size and pixels are the same kind at both factors: at 8 the clipboard must
    // still hold the client-sized capture, not an enlarged one.
    for (int factor : {1, 8}) {
        SCOPED_TRACE("factor " + std::to_string(factor));
        MagnifierSession m(X(), "[Settings]\nMagnify=" + std::to_string(factor) + "\n");
        m.start();
        // Taken before the window was first shown, so the capture holds the root pattern.
        Area capture = CentreCapture(m);
        ASSERT_TRUE(Choose(m, "e", "c", kCopy));
        std::vector<std::string> targets = testx::ClipboardTargets();
        for (const char* mime : {"image/png", "image/bmp"}) {
            SCOPED_TRACE(mime);
            EXPECT_NE(std::find(targets.begin(), targets.end(), mime), targets.end());
            std::optional<Image> pasted = ClipboardImage(mime);
            ASSERT_TRUE(pasted.has_value());
            // The size is asserted first, so that the pixel comparison runs over an image of the
            // expected extent.
            ASSERT_EQ(pasted->width, capture.width);
            ASSERT_EQ(pasted->height, capture.height);
            std::string first;
            EXPECT_EQ(testx::CountMismatches(*pasted, PatternAt(capture), &first), 0) << first;
        }
    }
}

// Copy places the capture the program already holds and then takes a new one. The second copy must
// therefore equal what the window showed between the two copies.
TEST_F(MenuCommandsTest, ASecondCopyPlacesTheImageTheFirstCopyCapturedAfterwards) {
    MagnifierSession m(X());
    m.start();
    // The window sits over the capture area, so each capture sees the one before it on the
    // screen and no two are alike.
    ASSERT_TRUE(Choose(m, "e", "c", kCopy));
    // Read before the second copy replaces the clipboard's content.
    std::optional<Image> first = ClipboardImage("image/png");
    Image shown = m.grabClient();  // the refresh's capture, at 1:1
    ASSERT_TRUE(Choose(m, "e", "c", kCopy));
    std::optional<Image> second = ClipboardImage("image/png");
    ASSERT_TRUE(first && second);
    // The comparison reads the shown image at the pasted image's coordinates, so the sizes must
    // agree before it runs.
    ASSERT_EQ(second->width, shown.width);
    ASSERT_EQ(second->height, shown.height);
    std::string where;
    EXPECT_EQ(testx::CountMismatches(*second, Same(shown), &where), 0) << where;
    EXPECT_NE(testx::CountMismatches(*second, Same(*first), nullptr), 0) << "the second copy is not the first again";
}

TEST_F(MenuCommandsTest, CopyOfAnEmptyCaptureLeavesTheClipboardAndTheWindowAlone) {
    MagnifierSession m(X());
    m.start();
    ASSERT_TRUE(Choose(m, "e", "c", kCopy));
    std::optional<std::string> before = testx::ReadClipboard("image/png");
    ASSERT_TRUE(before.has_value());
    // Shrunk to its menu bar and scroll bar, the window has no client area to capture. Its
    // minimum size keeps a picture; a window manager that ignores the hint does not.
    Geometry top = X().geometry(m.top()), client = m.clientGeometry();
    X().dropSizeHints(m.top());
    X().resizeClient(m.top(), top.width, top.height - client.height);
    std::string emptySize = " 0x0005 0 " + std::to_string(client.width);  // height 0
    ASSERT_TRUE(m.waitFor([&] {
        std::vector<std::string> sizes = m.messages(kWmSize);
        return !sizes.empty() && sizes.back().ends_with(emptySize);
    }));
    Mark from = MarkOf(m);
    ASSERT_TRUE(Choose(m, "e", "c", kCopy));
    EXPECT_TRUE(LinesSince(m, from, "clipboard ").empty());
    EXPECT_TRUE(GrabsSince(m, from).empty()) << "no refresh";
    EXPECT_EQ(testx::ReadClipboard("image/png"), before);
}

// The program ends promptly after its window has gone, however it is ended, with a copy on the
// clipboard or none; a clipboard manager running takes the copy as it ends, exactly, in every
// type offered (a desktop's manager asks for each one, and waits for each).
TEST_F(MenuCommandsTest, AtTheEndTheCopyGoesToAClipboardManagerAndTheProgramIsGoneAtOnce) {
    struct Ending {
        const char* why;
        std::function<void(MagnifierSession&)> end;
    };
    const Ending endings[] = {
        {"File > Exit", [](MagnifierSession& m) { X().keyTap("f", {"Alt_L"}), X().keyTap("x"), (void)m; }},
        {"a close request", [](MagnifierSession& m) { X().closeWindow(m.top()); }},
        {"SIGTERM", [](MagnifierSession& m) { ::kill(m.process().pid(), SIGTERM); }},
    };
    // Under the second and more a user notices, and well over an exit's milliseconds, the
    // sanitizers' leak check included.
    constexpr auto kGone = std::chrono::milliseconds(1000);
    for (const Ending& e : endings)
        for (bool copied : {false, true})
            for (bool managed : {false, true}) {
                std::string why = std::string(e.why) + (copied ? ", a copy made" : ", no copy") +
                                  (managed ? ", a clipboard manager running" : "");
                SCOPED_TRACE(why);
                std::optional<testx::ClipboardManager> manager;
                if (managed) manager.emplace();
                MagnifierSession m(X(), "[Settings]\nMagnify=1\n");
                // A window of a scaled desktop: a detailed picture as large as users copy.
                m.setEnvironment("QT_SCALE_FACTOR", "2");
                m.start();
                // Taken before the window was first shown, so the capture holds the root pattern.
                Area capture = CentreCapture(m);
                if (copied) {
                    ASSERT_TRUE(Choose(m, "e", "c", kCopy));
                }
                unsigned long top = m.top();
                e.end(m);
                ASSERT_TRUE(X().waitUntil([&] { return !X().geometry(top).mapped; })) << "the window went";
                std::optional<int> status = m.process().waitExit(kGone);
                ASSERT_TRUE(status.has_value()) << "still running " << kGone.count() << " ms after the window went";
                EXPECT_EQ(*status, 0);
                if (!manager) continue;
                std::map<std::string, std::string> saved = manager->saved();
                EXPECT_EQ(saved.empty(), !copied) << "the manager was asked only for a copy";
                if (!copied) continue;
                ASSERT_EQ(saved.count("image/png"), 1u);
                for (const auto& [mime, bytes] : saved) {
                    if (!mime.starts_with("image/")) continue;
                    std::optional<Image> taken = testx::DecodeImage(bytes);
                    bool whole = taken && taken->width == capture.width && taken->height == capture.height;
                    EXPECT_TRUE(whole) << mime;
                    if (!whole) continue;
                    std::string first;
                    EXPECT_EQ(testx::CountMismatches(*taken, PatternAt(capture), &first), 0) << mime << ": " << first;
                }
            }
}

TEST_F(MenuCommandsTest, F5RefreshesAroundTheStoredFocusPointOnlyWithTheFocus) {
    MagnifierSession m(X());
    m.start();
    // A drag leaves the focus point where it ends; the pointer then goes elsewhere.
    Geometry client = m.clientGeometry();
    X().movePointer(client.x + client.width / 2, client.y + client.height / 2);
    X().buttonDown();
    X().movePointer(300, 200);
    // Lets the program take in the drag's end point before the button is released.
    ASSERT_TRUE(m.sync());
    X().buttonUp();
    ASSERT_TRUE(m.sync());
    // Puts the pointer far from the focus point, so a refresh that followed the pointer would grab
    // a different area.
    X().movePointer(1000, 900);
    ASSERT_TRUE(m.sync());
    Area atFocus{300 - client.width / 2, 200 - client.height / 2, client.width, client.height};

    Mark from = MarkOf(m);
    X().keyTap("F5");
    ASSERT_TRUE(m.sync());
    // Counted from the start of the session, not from the mark; this F5 is the first key the test
    // sends.
    EXPECT_EQ(m.messages(kWmKeyDown).size(), 1u);
    EXPECT_EQ(GrabsSince(m, from), std::vector<Area>{atFocus});
    std::string where;
    EXPECT_EQ(testx::CountMismatches(m.grabClient(), PatternAt(atFocus), &where), 0) << where;

    // Takes the keyboard focus and stays until the test ends, so the same key now goes elsewhere.
    testx::FocusWindow elsewhere(20, 900, 80, 60);
    from = MarkOf(m);
    X().keyTap("F5");
    ASSERT_TRUE(m.sync());
    EXPECT_TRUE(elsewhere.hasFocus());
    // Still 1 from the first F5; a second key message would make it 2.
    EXPECT_EQ(m.messages(kWmKeyDown).size(), 1u) << "the key went to the focused window";
    EXPECT_TRUE(GrabsSince(m, from).empty());
}

}  // namespace
