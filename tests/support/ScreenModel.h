// What the screen and the magnifier's client area should show, computed from the root pattern
// independently of the program's code.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/Image.h"

namespace testx {

class XSession;

struct Area {
    int x = 0, y = 0, width = 0, height = 0;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
    bool intersects(const Area& o) const {
        return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
    }
    friend bool operator==(const Area&, const Area&) = default;
};

// The expected colour of each pixel of an image.
using Expectation = std::function<std::uint32_t(int x, int y)>;

// How many pixels differ; the first is described in *first.
int CountMismatches(const Image& shown, const Expectation& expected, std::string* first);

// Another client's window, in one colour.
struct Painted {
    Area area;
    std::uint32_t rgb = 0;
};

// The whole screen as `screen` reads it back: the root pattern under `windows`, the later ones
// on top.
Image ExpectedScreen(const XSession& screen, const std::vector<Painted>& windows);

// Whether the two images of the same size agree outside `spared`; the first pixel that does
// not is described in *where.
bool SameOutside(const Image& shown, const Image& expected, const Area& spared, std::string* where);

// The client area for a capture of the root pattern at `capture`, zoomed from the source
// rectangle (sx, sy, sw, sh) of it with each client pixel taken from the source pixel it
// falls in; black grid lines every `gridStep` pixels when it is not 0. In the colours that
// `screen` reads back.
Expectation Zoomed(const XSession& screen, const Area& capture, int sx, int sy, int sw, int sh, int gridStep);

// The same for a magnifier with `factor`, centre zoom and grid as given.
Expectation ZoomedView(const XSession& screen, const Area& capture, int factor, bool centre, bool grid);

// The same mapping over a picture of the capture as the screen showed it: for screens whose
// pixels are not the pattern's colours.
Expectation ZoomedPicture(const Image& capture, int factor, bool centre, bool grid);

// How often one drawing of the capture frame inverts screen pixel (x, y): the dotted outline
// keyed to the screen's checkerboard, and the crosshair of 64-pixel arms on its centre.
int FrameInversions(const Area& frame, bool crosshair, int x, int y);

}  // namespace testx
