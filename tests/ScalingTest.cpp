// The user's scale on the window and its dialogs: menus, bars and dialogs grow with it, while
// the picture keeps one screen pixel to exactly `factor` of the server's pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/MagnifierSession.h"
#include "tests/support/ScreenModel.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/XSession.h"

using testx::Area;
using testx::Geometry;
using testx::MagnifierSession;

namespace {

using ScalingTest = testx::ScreenTest;
testx::XSession& X() { return testx::ScreenTest::X(); }

constexpr int kFactor = 3;
const std::string kSettings = "[Settings]\nMagnify=3\nGrid=0\nCenterZoom=1\n";

// The root's resources as they were, back when the test ends: other tests share the display.
class ResourcesFor {
public:
    explicit ResourcesFor(const std::string& text) : saved_(X().resources()) {
        if (!text.empty()) X().setResources(saved_ + text);
    }
    ~ResourcesFor() { X().setResources(saved_); }

private:
    std::string saved_;
};

struct Measured {
    Geometry client;
    int menuHeight;  // from the top of the program's window to its picture
    Geometry preferences;
};

unsigned long OpenPreferences(MagnifierSession& m) {
    X().keyTap("e", {"Alt_L"});
    X().keyTap("p");
    const unsigned long dialog = m.waitForDialog("Orbisk Preferences");
    m.sync();
    return dialog;
}

// Starts the program with the scale given, checks its picture pixel for pixel, and measures it.
Measured StartScaled(const char* why, const char* variable, const char* value, const std::string& resources) {
    ResourcesFor scoped(resources);
    MagnifierSession m(X(), kSettings);
    if (variable) m.setEnvironment(variable, value);
    m.start();
    Measured out{};
    out.client = m.clientGeometry();
    out.menuHeight = out.client.y - X().geometry(m.top()).y;

    // The capture is as large as the picture in the server's pixels, and the picture shows
    // it enlarged exactly `factor` times.
    EXPECT_FALSE(m.grabs().empty()) << why;
    if (m.grabs().empty()) return out;
    Area grab = m.grabs().back();
    EXPECT_EQ(grab.width, out.client.width) << why;
    EXPECT_EQ(grab.height, out.client.height) << why;
    std::string where;
    EXPECT_EQ(testx::CountMismatches(m.grabClient(), testx::ZoomedView(X(), grab, kFactor, true, false), &where), 0)
        << why << ": " << where;

    if (unsigned long dialog = OpenPreferences(m)) {
        out.preferences = X().geometry(dialog);
        X().keyTap("Escape");
    }
    EXPECT_NE(out.preferences.width, 0) << why << ": the Preferences dialog opened";
    return out;
}

void ExpectScaled(const char* what, int scaled, int base, double ratio, int slack, const char* why) {
    EXPECT_NEAR(scaled, base * ratio, slack) << why << ": " << what << " " << scaled << " from " << base;
}

TEST_F(ScalingTest, BarsAndDialogsFollowTheScaleWhileThePictureStaysInScreenPixels) {
    Measured base = StartScaled("no scale", nullptr, nullptr, "");
    struct Case {
        const char* why;
        const char* variable;
        const char* value;
        std::string resources;
        double ratio;
    };
    const Case cases[] = {
        {"QT_SCALE_FACTOR=2", "QT_SCALE_FACTOR", "2", "", 2.0},
        // A fractional scale: the picture's size rounds, but its pixels still map one to three.
        {"QT_SCREEN_SCALE_FACTORS=1.5", "QT_SCREEN_SCALE_FACTORS", "1.5", "", 1.5},
        {"Xft.dpi 192", nullptr, nullptr, "Xft.dpi:\t192\n", 2.0},
    };
    for (const Case& c : cases) {
        Measured m = StartScaled(c.why, c.variable, c.value, c.resources);
        ExpectScaled("picture width", m.client.width, base.client.width, c.ratio, 1, c.why);
        ExpectScaled("picture height", m.client.height, base.client.height, c.ratio, 1, c.why);
        ExpectScaled("menu bar", m.menuHeight, base.menuHeight, c.ratio, 3, c.why);
        ExpectScaled("Preferences width", m.preferences.width, base.preferences.width, c.ratio, 3, c.why);
        ExpectScaled("Preferences height", m.preferences.height, base.preferences.height, c.ratio, 3, c.why);
    }
}

// The frame of a drag leaves the window alone, which needs the window's rectangle on the
// screen in the server's pixels: in Qt's scaled ones it would lie elsewhere.
TEST_F(ScalingTest, TheDragFrameSparesTheScaledWindow) {
    for (const char* scale : {"2", "1.5"}) {
        MagnifierSession m(X(), kSettings);
        m.setEnvironment("QT_SCALE_FACTOR", scale);
        m.start();
        Geometry frame = X().geometry(X().topLevelOf(m.top()));
        Geometry client = m.clientGeometry();
        // Title and menu bars: nothing in them changes during a drag unless the frame crosses.
        int barsHeight = client.y - frame.y - 2;
        ASSERT_GT(barsHeight, 0) << scale;
        testx::Image before = X().grabRoot(frame.x, frame.y, frame.width, barsHeight);

        // Left of the window: the frame's right edge runs down through the window's bars.
        X().movePointer(client.x + client.width / 2, client.y + client.height / 2);
        X().buttonDown();
        int px = frame.x - client.width / 4, py = frame.y + client.height / 4;
        X().movePointer(px, py);
        ASSERT_TRUE(m.sync());
        ASSERT_FALSE(m.grabs().empty());
        Area capture = m.grabs().back();
        ASSERT_GT(capture.x + capture.width, frame.x) << scale << ": the frame reaches into the window";
        testx::Image during = X().grabRoot(frame.x, frame.y, frame.width, barsHeight);
        testx::Image edge = X().grabRoot(capture.x, capture.y, 1, capture.height);
        X().buttonUp();
        ASSERT_TRUE(m.sync());

        EXPECT_EQ(during.pixels, before.pixels) << "QT_SCALE_FACTOR=" << scale << ": the frame crossed the window";
        int inverted = 0;
        for (int y = 0; y < edge.height; ++y)
            inverted += edge.at(0, y) != testx::XSession::patternPixel(capture.x, capture.y + y);
        EXPECT_GT(inverted, 0) << "QT_SCALE_FACTOR=" << scale << ": the frame was drawn outside the window";
    }
}

}  // namespace
