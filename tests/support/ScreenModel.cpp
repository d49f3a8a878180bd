/*
 * Builds expected pictures as functions from a pixel to its colour and compares them with grabbed
 * images. ZoomedView turns a magnifier's factor and centre setting into a source rectangle and
 * hands it to Zoomed, while ZoomedPicture does the same arithmetic on a recorded image. The
 * returned functions compute nothing until they are called, pixel by pixel, as CountMismatches
 * does.
 */
#include "tests/support/ScreenModel.h"

#include "tests/support/XSession.h"

namespace testx {

// The count goes on after the first mismatch; first may be null.
int CountMismatches(const Image& shown, const Expectation& expected, std::string* first) {
    int wrong = 0;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x)
            if (shown.at(x, y) != expected(x, y) && wrong++ == 0 && first)
                *first = "at " + std::to_string(x) + "," + std::to_string(y);
    return wrong;
}

Expectation Zoomed(const XSession& screen, const Area& capture, int sx, int sy, int sw, int sh, int gridStep) {
    int w = capture.width, h = capture.height;
    // Only the pointer is copied into the function, so the screen must outlive it.
    const XSession* s = &screen;
    return [=](int x, int y) -> std::uint32_t {
        if (gridStep && (x % gridStep == 0 || y % gridStep == 0)) return s->shown(0);
        return s->shown(XSession::patternPixel(capture.x + sx + x * sw / w, capture.y + sy + y * sh / h));
    };
}

Expectation ZoomedView(const XSession& screen, const Area& capture, int factor, bool centre, bool grid) {
    int w = capture.width, h = capture.height, sw = w / factor, sh = h / factor;
    // With w = 200 and factor 4, sw is 50 and the centred source starts at 100 - 25 = 75.
    int sx = centre ? w / 2 - sw / 2 : 0, sy = centre ? h / 2 - sh / 2 : 0;
    return Zoomed(screen, capture, sx, sy, sw, sh, grid && factor >= 4 ? factor : 0);
}

Expectation ZoomedPicture(const Image& capture, int factor, bool centre, bool grid) {
    int w = capture.width, h = capture.height, sw = w / factor, sh = h / factor;
    int sx = centre ? w / 2 - sw / 2 : 0, sy = centre ? h / 2 - sh / 2 : 0;
    int gridStep = grid && factor >= 4 ? factor : 0;
    return [=](int x, int y) -> std::uint32_t {
        if (gridStep && (x % gridStep == 0 || y % gridStep == 0)) return 0;
        return capture.at(sx + x * sw / w, sy + y * sh / h);
    };
}

int FrameInversions(const Area& f, bool crosshair, int x, int y) {
    int n = 0;
    bool onEdge = f.contains(x, y) && (x == f.x || x == f.x + f.width - 1 || y == f.y || y == f.y + f.height - 1);
    if (onEdge && (x + y) % 2 == 0) ++n;
    if (crosshair) {
        // Both arms are half open, so cy = 50 gives rows 18 to 81; at the centre both count, and
        // two inversions cancel out.
        int cx = f.x + f.width / 2, cy = f.y + f.height / 2;
        if (x == cx && y >= cy - 32 && y < cy + 32) ++n;
        if (y == cy && x >= cx - 32 && x < cx + 32) ++n;
    }
    return n;
}

}  // namespace testx
