// Inverting drawing on the screen, held back until something could see it. A drawing followed
// at once by the same drawing again (a frame shown and taken away within one handler) restores
// every pixel, so the two then never reach the server: no work there and no damage to read back.
// Include this only in .cpp files, after any Qt header.
#pragma once

#include <vector>

#include "platform/x11/XConnection.h"

struct InvertOp {
    bool line = false;
    int a = 0, b = 0, c = 0, d = 0;  // a rectangle (x, y, w, h), or a line's ends (x0, y0, x1, y1)
    friend bool operator==(const InvertOp&, const InvertOp&) = default;
};

// What one display surface drew; the GCs to draw it with are made only if it is sent.
struct ScreenBatch {
    bool clipped = false;
    std::vector<XRectangle> clip;  // when clipped, the bands left open
    std::vector<InvertOp> ops;
};

namespace screenbatch {

// A display surface is done: its drawing is held, or cancels the held one it repeats.
void Close(ScreenBatch batch);
// What is held goes to the server, before anything reads or shows the screen.
void Flush();

}  // namespace screenbatch
