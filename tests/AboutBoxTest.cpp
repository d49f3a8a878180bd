// The About box as a user reaches it: from the Help menu and from the window's own system menu,
// its link seen on the screen and pressed, the cursor over it read back with XFixes. The
// desktop's opener is replaced by a stub first on the PATH that records what it was given.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/Shell.h"
#include "res/resource.h"
#include "tests/support/MagnifierSession.h"
#include "tests/support/Messages.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/XSession.h"

using testx::Geometry;
using testx::Image;
using testx::MagnifierSession;

namespace {

constexpr unsigned kAboutItem = IDM_ABOUTBOX;
constexpr unsigned kHelpCommand = ID_HELP;
constexpr unsigned kScMinimize = SC_MINIMIZE;
constexpr unsigned kScMaximize = SC_MAXIMIZE;
constexpr unsigned kScClose = SC_CLOSE;

const std::string kLinkText = "https://www.example.com/orbisk";

// Stands in for xdg-open: each run leaves a file holding its argument count and then its
// arguments, one a line, moved into place whole.
class OpenerStub {
public:
    OpenerStub() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "orbisk-opener-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        dir_ = tmpl;
        std::string script = dir_ + "/xdg-open";
        std::ofstream(script) << "#!/bin/sh\n"
                              << "out=\"" << dir_ << "/run.$$\"\n"
                              << "printf '%s\\n' \"$#\" \"$@\" > \"$out.part\" && mv \"$out.part\" \"$out\"\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
    ~OpenerStub() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    OpenerStub(const OpenerStub&) = delete;
    OpenerStub& operator=(const OpenerStub&) = delete;

    std::string dir() const { return dir_; }
    std::string searchPath() const {
        const char* path = std::getenv("PATH");
        return dir_ + ":" + (path ? path : "/usr/bin:/bin");
    }

    // The arguments of every finished run, in no particular order.
    std::vector<std::vector<std::string>> runs() const {
        std::vector<std::vector<std::string>> out;
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
            std::string name = entry.path().filename().string();
            if (!name.starts_with("run.") || name.ends_with(".part")) continue;
            std::ifstream in(entry.path());
            std::vector<std::string> lines;
            for (std::string line; std::getline(in, line);) lines.push_back(line);
            if (lines.empty() || std::to_string(lines.size() - 1) != lines.front()) {
                out.push_back({"<malformed record>"});
                continue;
            }
            out.emplace_back(lines.begin() + 1, lines.end());
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    bool waitForRuns(std::size_t n) const {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (runs().size() < n) {
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    void forgetRuns() const {
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            if (entry.path().filename().string().starts_with("run.")) std::filesystem::remove(entry.path());
    }

private:
    std::string dir_;
};

// Template 100 in dialog units, and the base units the layer laid it out with, recovered from
// the box's size: 217 x 129 units.
struct AboutLayout {
    Geometry box;
    int unitX = 0, unitY = 0;

    int w(int dlu) const { return static_cast<int>(std::lround(dlu * unitX / 4.0)); }
    int h(int dlu) const { return static_cast<int>(std::lround(dlu * unitY / 8.0)); }
    int x(int dlu) const { return box.x + w(dlu); }
    int y(int dlu) const { return box.y + h(dlu); }
};

AboutLayout LayoutOf(const Geometry& box) {
    return {box, static_cast<int>(std::lround(box.width * 4.0 / 217)),
            static_cast<int>(std::lround(box.height * 8.0 / 129))};
}

testx::XSession& X() { return testx::ScreenTest::X(); }

class AboutBoxTest : public testx::ScreenTest {};

// How often the message with this first parameter reached one of the program's windows.
std::size_t Count(const MagnifierSession& m, unsigned message, unsigned wparam) {
    char code[32];
    std::snprintf(code, sizeof code, " 0x%04x %u ", message, wparam);
    std::size_t n = 0;
    for (const std::string& line : m.messages(message)) n += line.find(code) != std::string::npos;
    return n;
}

// Opens a pop-up menu with `open` and returns once it is up, taking the keys.
bool WithMenuUp(MagnifierSession& m, const std::function<void()>& open) {
    std::size_t menus = m.messages(kWmInitMenu).size();
    open();
    return m.waitFor([&] { return m.messages(kWmInitMenu).size() > menus; }) && m.sync();
}

void AltSpace() { X().keyTap("space", {"Alt_L"}); }

void RightClickInPicture(MagnifierSession& m) {
    Geometry c = m.clientGeometry();
    X().click(c.x + c.width / 2, c.y + c.height / 2, 3);
}

// The About box once it is up; 0 if it did not come.
unsigned long AboutBox(MagnifierSession& m) {
    const unsigned long box = m.waitForDialog("About Orbisk");
    m.sync();
    return box;
}

bool Closes(unsigned long window) {
    return X().waitUntil([&] { return !X().geometry(window).mapped; });
}

// Opens the About box through Help > About..., clicking as the menu tests do.
void ChooseHelpAbout(MagnifierSession& m) {
    Geometry top = X().geometry(m.top()), client = m.clientGeometry();
    int x = top.x + top.width - 12;
    ASSERT_TRUE(WithMenuUp(m, [&] { X().click(x, (top.y + client.y) / 2); }));
    X().click(x, client.y + 8);
}

// Opens the About box through the system menu's item, from the keyboard.
void ChooseSystemMenuAbout(MagnifierSession& m) {
    ASSERT_TRUE(WithMenuUp(m, AltSpace));
    X().keyTap("a");
}

// Starts the magnifier and opens its About box from the system menu; 0 if it did not open.
unsigned long StartWithAboutBox(MagnifierSession& m) {
    m.start();
    ChooseSystemMenuAbout(m);
    return ::testing::Test::HasFatalFailure() ? 0 : AboutBox(m);
}

TEST_F(AboutBoxTest, HelpMenuAndSystemMenuOpenTheSameBox) {
    struct Route {
        const char* why;
        std::function<void(MagnifierSession&)> open;
        unsigned message, wparam;  // what reaches the magnifier
    };
    const Route routes[] = {
        {"Help > About...", ChooseHelpAbout, kWmCommand, 32773},
        {"the system menu's About item, by Alt+Space", ChooseSystemMenuAbout, kWmSysCommand, kAboutItem},
        {"the system menu's About item, by a right click in the picture",
         [](MagnifierSession& m) {
             ASSERT_TRUE(WithMenuUp(m, [&] { RightClickInPicture(m); }));
             X().movePointer(5, 5);
             X().keyTap("a");
         },
         kWmSysCommand, kAboutItem},
    };
    MagnifierSession m(X());
    m.start();
    std::optional<Image> first;
    for (const Route& route : routes) {
        SCOPED_TRACE(route.why);
        std::size_t before = Count(m, route.message, route.wparam);
        route.open(m);
        unsigned long box = AboutBox(m);
        ASSERT_TRUE(box);
        EXPECT_EQ(Count(m, route.message, route.wparam), before + 1);
        // The keyboard's routes show OK's focus cue at once, the mouse's from a Tab on.
        X().keyTap("Tab");
        ASSERT_TRUE(m.sync());
        Geometry g = X().geometry(box);
        Image shown = X().grabRoot(g.x, g.y, g.width, g.height);
        if (!first) first = shown;
        EXPECT_EQ(shown.width, first->width);
        EXPECT_EQ(shown.height, first->height);
        EXPECT_TRUE(shown.pixels == first->pixels) << "the same box, pixel for pixel";
        X().keyTap("Escape");
        ASSERT_TRUE(Closes(box));
        // The box is gone before its modal loop is: a click meanwhile would be refused.
        ASSERT_TRUE(m.sync());
    }
    // Under the sanitizers a clean exit also says every font and surface went back.
    X().closeWindow(m.top());
    EXPECT_EQ(m.process().waitExit(std::chrono::seconds(10)), std::optional<int>(0)) << m.process().stderrText();
}

TEST_F(AboutBoxTest, OtherSystemMenuCommandsDoWhatTheySay) {
    struct Row {
        const char* why;
        void (*open)(MagnifierSession&);  // the system menu, by the key or the mouse
        const char* key;
        unsigned command;
        std::function<void(MagnifierSession&)> effect;
    };
    auto sizedAs = [](unsigned type) {
        return [type](MagnifierSession& m) {
            EXPECT_TRUE(m.waitFor([&] { return Count(m, kWmSize, type) > 0; })) << "WM_SIZE of type " << type;
        };
    };
    auto altSpace = [](MagnifierSession&) { AltSpace(); };
    const Row rows[] = {
        {"Close saves the settings and ends, like the close box", altSpace, "c", kScClose,
         [](MagnifierSession& m) {
             ASSERT_EQ(m.process().waitExit(std::chrono::seconds(10)), std::optional<int>(0));
             std::string ini = m.readIni();
             EXPECT_EQ(testx::IniValue(ini, "Magnify"), "3") << ini;
             EXPECT_EQ(testx::IniValue(ini, "OnTop"), "1") << "all seven written:\n" << ini;
         }},
        {"Minimize minimises", altSpace, "n", kScMinimize, sizedAs(1)},
        {"Maximize maximises", RightClickInPicture, "x", kScMaximize, sizedAs(2)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        MagnifierSession m(X(), "[Settings]\nMagnify=3\n");
        m.start();
        ASSERT_TRUE(WithMenuUp(m, [&] { row.open(m); }));
        X().keyTap(row.key);
        EXPECT_TRUE(m.waitFor([&] { return Count(m, kWmSysCommand, row.command) == 1; }));
        row.effect(m);
    }
}

// Whether a pixel is the button face with some of the link's blue laid over it, and how much.
std::optional<double> BlueOverFace(std::uint32_t pixel, std::uint32_t face) {
    auto channel = [](std::uint32_t c, int shift) { return static_cast<double>((c >> shift) & 0xFF); };
    double fr = channel(face, 16), fg = channel(face, 8), fb = channel(face, 0);
    double a = 1.0 - channel(pixel, 16) / fr;
    bool fits = std::abs(channel(pixel, 8) - fg * (1 - a)) <= 4 &&
                std::abs(channel(pixel, 0) - (fb * (1 - a) + 255 * a)) <= 4;
    return fits ? std::optional<double>(a) : std::nullopt;
}

TEST_F(AboutBoxTest, TheLinkIsBlueUnderlinedTextOnTheButtonFace) {
    MagnifierSession m(X());
    unsigned long box = StartWithAboutBox(m);
    ASSERT_TRUE(box);
    AboutLayout at = LayoutOf(X().geometry(box));
    std::uint32_t face = X().grabRoot(at.box.x + 2, at.box.y + 2, 1, 1).at(0, 0);
    // The link control at 40,70, 150 x 8 units.
    Image link = X().grabRoot(at.x(40), at.y(70), at.w(150), at.h(8));

    int left = link.width, right = -1, top = link.height, bottom = -1, bad = 0, longestRow = 0;
    for (int y = 0; y < link.height; ++y) {
        int solid = 0;
        for (int x = 0; x < link.width; ++x) {
            std::optional<double> blue = BlueOverFace(link.at(x, y), face);
            if (!blue) {
                ++bad;
                continue;
            }
            if (*blue < 0.8) continue;
            ++solid;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
        longestRow = std::max(longestRow, solid);
    }
    EXPECT_EQ(bad, 0) << "every pixel is the face, the blue, or a blend of the two";
    ASSERT_GE(right, 0) << "blue text is drawn";
    EXPECT_LE(left, 2) << "from the control's left edge";
    EXPECT_LE(top, 4) << "from its top";
    EXPECT_GT(right - left, link.width / 2) << "the whole address on one line";
    // An underline is a row of blue as long as the text; no letter row comes close.
    EXPECT_GE(longestRow, (right - left + 1) * 9 / 10) << "underlined";
    X().keyTap("Escape");
    EXPECT_TRUE(Closes(box));
}

// The fingertip is the picture's top row, and the hot spot: at 32 pixels the one pixel (5, 0).
// Scaled smoothly, it is that pixel's span and a pixel either side, most opaque at the hot spot.
bool IsHand(const testx::CursorImage& c, int size) {
    int hot = 11 * size / 64, margin = size > 32 ? 1 : 0;
    int lo = 5 * size / 32 - margin, hi = (6 * size + 31) / 32 - 1 + margin;
    if (c.width != size || c.height != size || c.xhot != hot || c.yhot != 0) return false;
    auto alpha = [&](int x) { return c.argb[static_cast<std::size_t>(x)] >> 24; };
    for (int x = 0; x < size; ++x)
        if ((x < lo || x > hi) && alpha(x) != 0) return false;
    for (int x = lo; x <= hi; ++x)
        if (alpha(x) > alpha(hot)) return false;
    return alpha(hot) != 0;
}

bool SameCursor(const testx::CursorImage& a, const testx::CursorImage& b) {
    return a.width == b.width && a.height == b.height && a.xhot == b.xhot && a.yhot == b.yhot && a.argb == b.argb;
}

// The root's resources as they were, back when the case ends: other tests share the display.
class ResourcesFor {
public:
    explicit ResourcesFor(const std::string& text) : saved_(X().resources()) {
        if (!text.empty()) X().setResources(saved_ + text);
    }
    ~ResourcesFor() { X().setResources(saved_); }
    ResourcesFor(const ResourcesFor&) = delete;
    ResourcesFor& operator=(const ResourcesFor&) = delete;

private:
    std::string saved_;
};

// On a scaled desktop the hand is as large as the arrow beside it (48 at Xft.dpi 192), never
// smaller than its own 32.
TEST_F(AboutBoxTest, TheHandOverTheLinkAndTheDialogsCursorAgainAfterLeavingIt) {
    for (const char* resources : {"", "Xft.dpi:\t192\n"}) {
        SCOPED_TRACE(*resources ? resources : "no scale");
        ResourcesFor scoped(resources);
        MagnifierSession m(X());
        unsigned long box = StartWithAboutBox(m);
        ASSERT_TRUE(box);
        AboutLayout at = LayoutOf(X().geometry(box));
        // Inside the etched frame, clear of the texts: the box's own cursor, the arrow.
        int plainX = at.x(120), plainY = at.y(50);
        X().movePointer(plainX, plainY);
        ASSERT_TRUE(m.sync());
        testx::CursorImage dialogs = X().cursorImage();
        int size = std::max(32, dialogs.width);
        if (*resources) {
            EXPECT_GT(size, 32) << "the arrow is scaled";
        }
        ASSERT_FALSE(IsHand(dialogs, size));

        // Over the link, which lies under the frame: the frame lets the pointer through.
        X().movePointer(at.x(45), at.y(74));
        EXPECT_TRUE(X().waitUntil([&] { return IsHand(X().cursorImage(), size); }))
            << "the hand at " << size << " pixels; seen " << X().cursorImage().width << ", hot spot "
            << X().cursorImage().xhot << "," << X().cursorImage().yhot;
        X().movePointer(plainX, plainY);
        EXPECT_TRUE(X().waitUntil([&] { return SameCursor(X().cursorImage(), dialogs); })) << "the box's cursor again";
        X().keyTap("Escape");
        EXPECT_TRUE(Closes(box));
    }
}

TEST_F(AboutBoxTest, APressHandsTheLinkTextToTheOpenerAsItsOneArgument) {
    OpenerStub opener;
    MagnifierSession m(X());
    m.setEnvironment("PATH", opener.searchPath());
    unsigned long box = StartWithAboutBox(m);
    ASSERT_TRUE(box);
    AboutLayout at = LayoutOf(X().geometry(box));
    X().movePointer(at.x(45), at.y(74));
    X().buttonDown();
    // On the press, before any release.
    EXPECT_TRUE(m.waitFor([&] { return !opener.runs().empty(); }));
    X().buttonUp();
    ASSERT_TRUE(m.sync());
    EXPECT_EQ(opener.runs(), (std::vector<std::vector<std::string>>{{kLinkText}}));
    EXPECT_TRUE(X().geometry(box).mapped) << "the box stays";
    X().keyTap("Escape");
    EXPECT_TRUE(Closes(box));
}

TEST_F(AboutBoxTest, TabGoesFromOkToTheLinkAndBackAndAClickOnTheLinkLeavesTheFocusOnOk) {
    // The link is a tab stop after OK, so that the keyboard reaches it: Space or Enter there
    // opens it and the box stays; on OK, Space closes the box.
    struct Case {
        const char* why;
        bool clickLink;
        int tabs;
        const char* key;
        bool opensLink;
    };
    const Case cases[] = {
        {"Tab reaches the link, Space opens it", false, 1, "space", true},
        {"Enter on the link opens it too, not OK", false, 1, "Return", true},
        {"Tab twice comes back to OK", false, 2, "space", false},
        {"a click on the link leaves the focus on OK", true, 0, "space", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        OpenerStub opener;
        MagnifierSession m(X());
        m.setEnvironment("PATH", opener.searchPath());
        unsigned long box = StartWithAboutBox(m);
        ASSERT_TRUE(box);
        AboutLayout at = LayoutOf(X().geometry(box));
        if (c.clickLink) {
            X().click(at.x(45), at.y(74));
            ASSERT_TRUE(m.waitFor([&] { return !opener.runs().empty(); }));
            X().movePointer(5, 5);
        }
        ASSERT_TRUE(m.sync());
        Image before = X().grabRoot(at.x(40), at.y(70), at.w(150), at.h(8));
        for (int i = 0; i < c.tabs; ++i) X().keyTap("Tab");
        ASSERT_TRUE(m.sync());
        Image after = X().grabRoot(at.x(40), at.y(70), at.w(150), at.h(8));
        EXPECT_EQ(before.pixels != after.pixels, c.tabs == 1) << "the link shows the cue while it has the focus";
        X().keyTap(c.key);
        if (c.opensLink) {
            EXPECT_TRUE(m.waitFor([&] { return !opener.runs().empty(); }));
            EXPECT_EQ(opener.runs(), (std::vector<std::vector<std::string>>{{kLinkText}}));
            EXPECT_TRUE(X().geometry(box).mapped) << "the box stays";
            X().keyTap("Escape");
        }
        EXPECT_TRUE(Closes(box));
    }
}

// OK, the box's first tab stop, holds the focus from the start: opened from the keyboard it shows
// the cue at once, opened with the mouse from the first Tab; two come back to it.
TEST_F(AboutBoxTest, OkShowsTheFocusCueAtOnceWhenTheKeyboardOpensTheBox) {
    struct Case {
        const char* why;
        bool byMouse;
        int tabs;
    };
    const Case cases[] = {
        {"opened with the mouse: no cue", true, 0},
        {"opened from the keyboard, Help then About: the cue at once", false, 0},
        {"opened with the mouse, then Tab to the link and back: the same cue", true, 2},
    };
    std::vector<Image> buttons;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        MagnifierSession m(X());
        m.start();
        if (c.byMouse) {
            ChooseHelpAbout(m);
        } else {
            X().keyTap("h", {"Alt_L"});
            X().keyTap("a");
        }
        unsigned long box = AboutBox(m);
        ASSERT_TRUE(box);
        for (int i = 0; i < c.tabs; ++i) X().keyTap("Tab");
        ASSERT_TRUE(m.sync());
        AboutLayout at = LayoutOf(X().geometry(box));
        buttons.push_back(X().grabRoot(at.x(87), at.y(102), at.w(42), at.h(16)));
        X().keyTap("Escape");
        EXPECT_TRUE(Closes(box));
    }
    ASSERT_EQ(buttons.size(), 3u);
    auto differences = [](const Image& a, const Image& b) {
        int n = 0;
        for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
        return n;
    };
    EXPECT_GT(differences(buttons[0], buttons[1]), 20) << "the keyboard's box shows the cue";
    EXPECT_EQ(differences(buttons[1], buttons[2]), 0) << "as Tab shows it";
}

TEST_F(AboutBoxTest, F1OpensTheHelpFileBesideTheProgramOnlyWhenThereIsOne) {
    struct Row {
        const char* why;
        bool helpFile, inAboutBox;
    };
    const Row rows[] = {
        {"no help file: nothing opens", false, false},
        {"orbisk.HLP beside the program opens", true, false},
        {"and F1 in the About box asks for it too", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        OpenerStub opener;
        // A copy of the program in a folder of its own, where the help file can be put: what
        // the user starts, and the program it starts, as installed.
        std::string exe = opener.dir() + "/bin/orbisk";
        std::filesystem::create_directories(opener.dir() + "/bin");
        std::filesystem::create_directories(opener.dir() + "/libexec/orbisk");
        std::filesystem::copy_file(MagnifierSession::builtExecutable(), exe);
        std::filesystem::copy_file(std::filesystem::path(MagnifierSession::builtExecutable()).parent_path() /
                                       "libexec/orbisk/orbisk",
                                   opener.dir() + "/libexec/orbisk/orbisk");
        if (row.helpFile) std::ofstream(exe + ".HLP") << "help\n";
        MagnifierSession m(X());
        m.setEnvironment("PATH", opener.searchPath());
        m.setExecutable(exe);
        m.start();
        if (row.inAboutBox) {
            ASSERT_NO_FATAL_FAILURE(ChooseSystemMenuAbout(m));
            ASSERT_TRUE(AboutBox(m));
        }
        X().keyTap("F1");
        ASSERT_TRUE(m.waitFor([&] { return Count(m, kWmCommand, kHelpCommand) == 1; }));
        ASSERT_TRUE(m.sync());
        std::vector<std::string> opened;
        for (const std::string& line : m.trace())
            if (line.starts_with("open ")) opened.push_back(line);
        ASSERT_EQ(opened.size(), row.helpFile ? 1u : 0u);
        if (row.helpFile) {
            EXPECT_TRUE(m.waitFor([&] { return !opener.runs().empty(); }));
            EXPECT_EQ(opener.runs(), (std::vector<std::vector<std::string>>{{exe + ".HLP"}}));
        }
    }
}

// The layer's opener on its own, handed texts a shell would act on: each must arrive as the
// one argument, whole, and nothing else may run.
TEST(ShellOpen, TheTextIsTheOpenersOneArgumentAndNeverACommand) {
    OpenerStub opener;
    std::string marker = opener.dir() + "/ran";
    ASSERT_EQ(setenv("PATH", opener.searchPath().c_str(), 1), 0);
    struct Case {
        const char* why;
        const char* verb;
        std::string text;
        bool opens;
    };
    const Case cases[] = {
        {"a web address", "open", kLinkText, true},
        {"spaces stay inside the one argument", "open", "two words.txt", true},
        {"no verb means open", nullptr, "https://example.com/", true},
        {"separators and substitutions are text", "open",
         "x; touch " + marker + "; $(touch " + marker + ") `touch " + marker + "`", true},
        {"quotes, pipes and redirections too", "open",
         "a' \"b\" | touch " + marker + " && c > " + marker + " \\ *", true},
        {"an empty text opens nothing", "open", "", false},
        {"another verb is not known", "print", kLinkText, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ShellExecute(nullptr, c.verb, c.text.c_str(), nullptr, nullptr, SW_SHOWNORMAL), c.opens ? 1 : 0);
        // A run of a known text after it: once that has come, a stray run of the case would
        // most likely have come too.
        ASSERT_TRUE(ShellExecute(nullptr, "open", "sentinel", nullptr, nullptr, SW_SHOWNORMAL));
        std::size_t expected = c.opens ? 2 : 1;
        ASSERT_TRUE(opener.waitForRuns(expected));
        std::vector<std::vector<std::string>> runs = opener.runs();
        EXPECT_EQ(runs.size(), expected);
        bool found = std::find(runs.begin(), runs.end(), std::vector<std::string>{c.text}) != runs.end();
        EXPECT_EQ(found, c.opens) << "the text arrives whole, as one argument";
        EXPECT_FALSE(std::filesystem::exists(marker)) << "no shell ran any part of it";
        opener.forgetRuns();
    }
}

}  // namespace
