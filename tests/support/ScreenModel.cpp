/*
 * Works out what a test expects to see and compares it with what was read back from the screen. An
 * expectation is either a whole image, compared row by row, or a function that gives the colour of
 * one client pixel when asked. Pattern colours go through the session's shown(), so that both
 * sides of a comparison are in the colours the screen reads back. The functions made from a
 * session keep a pointer to it, so the session must outlive them.
 */
#include "tests/support/ScreenModel.h"

#include <algorithm>
#include <cstdio>

#include "tests/support/XSession.h"

namespace testx {

// The size of `shown` sets the range, so an image of the wrong size is not noticed here and an
// empty one gives 0.
int CountMismatches(const Image& shown, const Expectation& expected, std::string* first) {
    int wrong = 0;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x)
            if (shown.at(x, y) != expected(x, y) && wrong++ == 0 && first) {
                char text[80];
                std::snprintf(text, sizeof text, "at %d,%d: %06x, not %06x", x, y, shown.at(x, y), expected(x, y));
                *first = text;
            }
    // With no mismatch `*first` keeps whatever the caller had in it.
    if (wrong && first) *first += " (" + std::to_string(wrong) + " wrong)";
    return wrong;
}

Image ExpectedScreen(const XSession& screen, const std::vector<Painted>& windows) {
    Image expected = screen.shownPattern();
    for (const Painted& w : windows) {
        // Clipped to the screen: a window at x = -10, 30 wide, fills columns 0 to 19.
        int left = std::max(w.area.x, 0), right = std::min(w.area.x + w.area.width, expected.width);
        int top = std::max(w.area.y, 0), bottom = std::min(w.area.y + w.area.height, expected.height);
        // A window wholly off to one side has left at or past right, which std::fill must not be
        // given. One above or below needs no check, as the row loop does not run.
        if (left >= right) continue;
        std::uint32_t colour = screen.shown(w.rgb);
        for (int y = top; y < bottom; ++y) {
            auto row = expected.pixels.begin() + static_cast<std::ptrdiff_t>(y) * expected.width;
            std::fill(row + left, row + right, colour);
        }
    }
    return expected;
}

// Rows are compared as whole runs, which the compiler turns into wide compares; only a run
// that differs is searched for its pixel.
bool SameOutside(const Image& shown, const Image& expected, const Area& spared, std::string* where) {
    if (shown.width != expected.width || shown.height != expected.height) {
        if (where) *where = "the screen is " + std::to_string(shown.width) + "x" + std::to_string(shown.height);
        return false;
    }
    const int w = shown.width;
    // Compares columns from..to-1 of row y; an empty run agrees.
    auto differs = [&](int y, int from, int to) {
        const std::uint32_t* a = shown.pixels.data() + static_cast<std::size_t>(y) * w;
        const std::uint32_t* b = expected.pixels.data() + static_cast<std::size_t>(y) * w;
        if (from >= to || std::equal(a + from, a + to, b + from)) return false;
        // Counted from the start of the row, not of the run, so it is the screen's x.
        int x = static_cast<int>(std::mismatch(a + from, a + to, b + from).first - a);
        if (where) {
            char text[80];
            std::snprintf(text, sizeof text, "mark at %d,%d: %06x, not %06x", x, y, a[x], b[x]);
            *where = text;
        }
        return true;
    };
    // Clamped so that both runs stay inside the row: on a screen 100 wide, a spared area at x =
    // 90, 30 wide, leaves columns 0 to 89 and an empty run.
    const int spareLeft = std::clamp(spared.x, 0, w), spareRight = std::clamp(spared.x + spared.width, 0, w);
    for (int y = 0; y < shown.height; ++y) {
        bool inSpared = spared.width > 0 && y >= spared.y && y < spared.y + spared.height;
        if (!inSpared ? differs(y, 0, w) : differs(y, 0, spareLeft) || differs(y, spareRight, w)) return false;
    }
    return true;
}

Expectation Zoomed(const XSession& screen, const Area& capture, int sx, int sy, int sw, int sh, int gridStep) {
    int w = capture.width, h = capture.height;
    const XSession* s = &screen;
    return [=](int x, int y) -> std::uint32_t {
        if (gridStep && (x % gridStep == 0 || y % gridStep == 0)) return s->shown(0);
        // Multiplied before dividing, so that the integer division picks the source pixel: with w
        // = 200 and sw = 50, x = 0 to 3 give 0 and x = 4 gives 1.
        return s->shown(XSession::patternPixel(capture.x + sx + x * sw / w, capture.y + sy + y * sh / h));
    };
}

Expectation ZoomedView(const XSession& screen, const Area& capture, int factor, bool centre, bool grid) {
    int w = capture.width, h = capture.height, sw = w / factor, sh = h / factor;
    // For a width of 200 and factor 4 the source is 50 wide, and centred it starts at 100 - 25 =
    // 75.
    int sx = centre ? w / 2 - sw / 2 : 0, sy = centre ? h / 2 - sh / 2 : 0;
    return Zoomed(screen, capture, sx, sy, sw, sh, grid && factor >= 4 ? factor : 0);
}

Expectation ZoomedPicture(const Image& capture, int factor, bool centre, bool grid) {
    int w = capture.width, h = capture.height, sw = w / factor, sh = h / factor;
    int sx = centre ? w / 2 - sw / 2 : 0, sy = centre ? h / 2 - sh / 2 : 0;
    int gridStep = grid && factor >= 4 ? factor : 0;
    // Copies the whole picture into the function, so the caller's image may go away first.
    return [=](int x, int y) -> std::uint32_t {
        if (gridStep && (x % gridStep == 0 || y % gridStep == 0)) return 0;
        return capture.at(sx + x * sw / w, sy + y * sh / h);
    };
}

// Counts inversions instead of giving a yes or no, because two of them cancel out: the crosshair's
// centre lies on both arms and gets 2.
int FrameInversions(const Area& f, bool crosshair, int x, int y) {
    int n = 0;
    bool onEdge = f.contains(x, y) && (x == f.x || x == f.x + f.width - 1 || y == f.y || y == f.y + f.height - 1);
    if (onEdge && (x + y) % 2 == 0) ++n;
    if (crosshair) {
        int cx = f.x + f.width / 2, cy = f.y + f.height / 2;
        if (x == cx && y >= cy - 32 && y < cy + 32) ++n;
        if (y == cy && x >= cx - 32 && x < cx + 32) ++n;
    }
    return n;
}

}  // namespace testx
