// Screens of other depths (run by the test matrix on 8, 15, 16 and 30-bit displays): the
// window shows the screen exactly, its own widgets are painted, and a drag leaves no mark.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <set>
#include <vector>
#include <sstream>
#include <string>

#include "tests/support/ClipboardReader.h"
#include "tests/support/MagnifierSession.h"
#include "tests/support/OrbiskProcess.h"
#include "tests/support/ScreenModel.h"
#include "tests/support/ScreenTest.h"

using testx::Area;
using testx::Geometry;
using testx::MagnifierSession;

namespace {

class DepthTest : public testx::ScreenTest {};

// Looks at the default visual over a connection of its own. Every class except TrueColor and
// DirectColor counts as colour-mapped; if no display opens the answer is false, so the picture
// test is not skipped.
bool ColourMapped() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    int cls = DefaultVisual(d, DefaultScreen(d))->c_class;
    XCloseDisplay(d);
    return cls != TrueColor && cls != DirectColor;
}

Area AreaOf(const Geometry& g) { return {g.x, g.y, g.width, g.height}; }

// Edit, Copy from the keyboard, until the program says it has copied.
bool CopiesToTheClipboard(testx::XSession& x, MagnifierSession& m) {
    std::size_t lines = m.trace().size();
    x.keyTap("e", {"Alt_L"});
    x.keyTap("c");
    return m.waitFor([&] {
        std::vector<std::string> trace = m.trace();
        return std::any_of(trace.begin() + static_cast<std::ptrdiff_t>(lines), trace.end(),
                           [](const std::string& l) { return l.starts_with("clipboard "); });
    });
}

// The number of different pixel values. A surface left unpainted in one flat colour gives 1.
int Colours(const testx::Image& image) {
    return static_cast<int>(std::set<std::uint32_t>(image.pixels.begin(), image.pixels.end()).size());
}

TEST_F(DepthTest, TheWindowShowsTheScreenPixelForPixelAndADragLeavesNoMark) {
    if (ColourMapped()) GTEST_SKIP() << "a colour-mapped screen is refused";
    struct Case {
        const char* why;
        int factor;
        bool centre, grid;
    };
    const Case cases[] = {
        {"one to one: every pixel read and painted back as it was", 1, false, false},
        {"enlarged from the centre", 3, true, false},
        {"enlarged with the grid's black lines", 5, false, true},
    };
    int w = X().screenWidth(), h = X().screenHeight();
    for (const Case& c : cases) {
        std::ostringstream ini;
        ini << "[Settings]\nMagnify=" << c.factor << "\nCenterZoom=" << c.centre << "\nGrid=" << c.grid
            << "\nAutoUpdate=0\nNoMouse=0\nCrosshair=1\n";
        MagnifierSession m(X(), ini.str());
        m.start();
        Area window = AreaOf(X().geometry(X().topLevelOf(m.top())));
        testx::Image before = X().grabRootNative(0, 0, w, h);
        Geometry client = m.clientGeometry();
        X().movePointer(client.x + client.width / 2, client.y + client.height / 2);
        X().buttonDown();
        X().movePointer(200, 150);
        ASSERT_TRUE(m.sync());
        X().movePointer(230, 170);
        X().buttonUp();
        ASSERT_TRUE(m.sync());

        Area capture = m.grabs().back();
        ASSERT_FALSE(capture.intersects(window)) << c.why;
        testx::Image seen = X().grabRootNative(capture.x, capture.y, capture.width, capture.height);
        testx::Image shown = X().grabRootNative(client.x, client.y, client.width, client.height);
        std::string where;
        EXPECT_EQ(testx::CountMismatches(shown, testx::ZoomedPicture(seen, c.factor, c.centre, c.grid), &where), 0)
            << c.why << ": first " << where;

        // Other programs get the capture in the screen's colours: each pasted colour, put on
        // this screen, is the pixel that was there (read at 16 bits a channel, which a 30-bit
        // screen's PNG has).
        ASSERT_TRUE(CopiesToTheClipboard(X(), m)) << c.why;
        std::optional<std::string> png = testx::ReadClipboard("image/png");
        ASSERT_TRUE(png.has_value()) << c.why;
        std::optional<testx::DeepImage> pasted = testx::DecodeDeepImage(*png);
        ASSERT_TRUE(pasted && pasted->width == seen.width && pasted->height == seen.height) << c.why;
        int wrong = 0;
        for (int y = 0; y < seen.height; ++y)
            for (int x = 0; x < seen.width; ++x) {
                const auto& p = pasted->at(x, y);
                wrong += X().nativePixel16(p[0], p[1], p[2]) != seen.at(x, y);
            }
        EXPECT_EQ(wrong, 0) << c.why << ": pasted colours";

        testx::Image after = X().grabRootNative(0, 0, w, h);
        int marks = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (!window.contains(x, y) && after.at(x, y) != before.at(x, y) && marks++ == 0) where = std::to_string(x) + "," + std::to_string(y);
        EXPECT_EQ(marks, 0) << c.why << ": a mark at " << where;

        // The menu bar above the client area and the scroll bar below it: text and edges on
        // a background, not one flat colour.
        Geometry top = X().geometry(m.top());
        testx::Image menu = X().grabRootNative(top.x, top.y, top.width, client.y - top.y);
        testx::Image bar = X().grabRootNative(top.x, client.y + client.height, top.width,
                                              top.y + top.height - client.y - client.height);
        EXPECT_GE(Colours(menu), 3) << c.why << ": the menu bar is painted";
        EXPECT_GE(Colours(bar), 3) << c.why << ": the scroll bar is painted";
    }
}

// On a screen of 10-bit channels a paste gets every bit the screen showed: image/png is a PNG of
// 16 bits a channel holding each pixel's 10 bits, those no 8-bit colour keeps included; BMP,
// for programs that ask for it, holds their top 8 bits, as the 8-bit picture does.
TEST_F(DepthTest, OnTenBitChannelsTheCopyIsASixteenBitPngOfTheExactPixels) {
    if (X().depth() != 30) GTEST_SKIP() << "for screens of 10-bit channels";
    // Every channel's low bits vary from pixel to pixel on their own.
    X().paintRootNative([](int x, int y) {
        auto bits = [](std::uint32_t v) { return static_cast<std::uint16_t>((v * 2654435761u) >> 16); };
        std::uint32_t at = static_cast<std::uint32_t>(y) << 16 | static_cast<std::uint32_t>(x);
        return X().nativePixel16(bits(at), bits(at ^ 0x5555), bits(at + 0x9E37));
    });
    MagnifierSession m(X(), "[Settings]\nMagnify=1\n");
    m.start();
    Geometry client = m.clientGeometry();
    X().movePointer(client.x + client.width / 2, client.y + client.height / 2);
    X().buttonDown();
    X().movePointer(200, 150);
    X().buttonUp();
    ASSERT_TRUE(m.sync());
    Area capture = m.grabs().back();
    testx::Image seen = X().grabRootNative(capture.x, capture.y, capture.width, capture.height);

    ASSERT_TRUE(CopiesToTheClipboard(X(), m));
    struct Case {
        const char* mime;
        int bits;  // a channel, in the file and compared
    };
    for (const Case& c : {Case{"image/png", 16}, Case{"image/bmp", 8}}) {
        SCOPED_TRACE(c.mime);
        std::optional<std::string> bytes = testx::ReadClipboard(c.mime);
        ASSERT_TRUE(bytes.has_value());
        std::optional<testx::DeepImage> pasted = testx::DecodeDeepImage(*bytes);
        ASSERT_TRUE(pasted && pasted->width == seen.width && pasted->height == seen.height);
        EXPECT_EQ(pasted->fileBits, c.bits);
        // An 8-bit file holds each channel's top 8 bits: compared at that width.
        unsigned long kept = c.bits == 16 ? X().nativePixel16(0xFFFF, 0xFFFF, 0xFFFF) : X().nativePixel16(0xFF00, 0xFF00, 0xFF00);
        int wrong = 0;
        std::string first;
        for (int y = 0; y < seen.height; ++y)
            for (int x = 0; x < seen.width; ++x) {
                const auto& p = pasted->at(x, y);
                if ((X().nativePixel16(p[0], p[1], p[2]) & kept) != (seen.at(x, y) & kept) && wrong++ == 0)
                    first = std::to_string(x) + "," + std::to_string(y);
            }
        EXPECT_EQ(wrong, 0) << "first at " << first;
    }
}

// A colour-mapped screen cannot be painted by the widgets: the program says so and ends.
TEST_F(DepthTest, AColourMappedScreenIsRefusedInOneLine) {
    if (!ColourMapped()) GTEST_SKIP() << "for colour-mapped screens";
    // Run as a bare process, because the program is expected to end by itself and not to show a
    // window.
    testx::OrbiskProcess p(MagnifierSession::builtExecutable());
    // An empty status means that the ten seconds ran out with the program still running.
    std::optional<int> status = p.waitExit(std::chrono::seconds(10));
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_EQ(*status, 1);
    std::string err = p.stderrText();
    // Exactly one line break, so a second message, such as an X error report, would fail the test
    // too.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("colour-mapped"), std::string::npos) << err;
}

}  // namespace
