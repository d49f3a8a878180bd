// Where the frame is drawn: on the root, or by the overlay where the root's pixels are not
// what the screen shows (under a compositing manager, or on XWayland, told apart by what the
// server says of itself).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/x11/DisplayFigure.h"
#include "platform/x11/XWayland.h"

namespace {

// Checks two decisions as plain functions, without opening a display: whether a server is
// XWayland, from its extension flag and output names, and whether the figure is drawn on the root
// or the overlay next. Both tests walk a table of inputs and expected answers, and a failing row
// prints its reason while the others still run.
TEST(XWayland, IsRecognisedByItsExtensionOrItsOutputNames) {
    struct Case {
        const char* why;
        bool extension;
        std::vector<std::string> outputs;
        bool recognised;
    };
    // Either sign is enough, and one matching output among several will do. A name matches only
    // when digits alone follow the prefix: XWAYLAND12 does, XWAYLAND0a does not.
    const Case cases[] = {
        {"the extension, whatever the outputs", true, {"screen"}, true},
        {"an older one: no extension, outputs XWAYLAND<n>", false, {"XWAYLAND0", "XWAYLAND1"}, true},
        {"one such output among others", false, {"HDMI-1", "XWAYLAND12"}, true},
        {"Xorg's outputs", false, {"eDP-1", "HDMI-1", "DP-2"}, false},
        {"Xvfb's output", false, {"screen"}, false},
        {"no RandR outputs at all", false, {}, false},
        {"the prefix alone is no output name of it", false, {"XWAYLAND"}, false},
        {"nor the prefix with something else after it", false, {"XWAYLAND-virtual", "XWAYLAND0a"}, false},
        {"nor in another case", false, {"xwayland0"}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(xwayland::Recognised(c.extension, c.outputs), c.recognised) << c.why;
}

TEST(DisplayFigure, GoesToTheOverlayWhereTheRootIsNotShownAndBackOnlyOnceNothingIsDrawn) {
    using displayfigure::Surroundings;
    struct Case {
        const char* why;
        bool onRoot, figureEmpty;
        // In the rows' braces: a compositor is running, the server is XWayland, an overlay can be
        // had.
        Surroundings now;
        bool nextOnRoot;
    };
    // The change is one-sided. With a figure drawn, a starting compositor moves it to the overlay
    // at once, but the way back waits for figureEmpty.
    const Case cases[] = {
        {"no compositor: the root", true, true, {false, false, true}, true},
        {"a compositor: the overlay", true, true, {true, false, true}, false},
        {"XWayland without a compositor selection: the overlay", true, true, {false, true, true}, false},
        {"a compositor that starts mid-figure: the overlay at once", true, false, {true, false, true}, false},
        {"a compositor gone mid-figure: the overlay until it is erased", false, false, {false, false, true}, false},
        {"a compositor gone, nothing drawn: the root again", false, true, {false, false, true}, true},
        {"no overlay to be had: the root, compositor or not", true, true, {true, false, false}, true},
        {"no overlay to be had on XWayland: the root", true, true, {false, true, false}, true},
    };
    // The current place is passed in with each call, so the rows do not depend on their order.
    for (const Case& c : cases)
        EXPECT_EQ(displayfigure::NextOnRoot(c.onRoot, c.figureEmpty, c.now), c.nextOnRoot) << c.why;
}

}  // namespace
