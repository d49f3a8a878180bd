// Screen copies that read from the server only what changed. The layer keeps the last copy it
// made; a new copy of an area overlapping it reuses those pixels, moved with the area, and reads
// the uncovered strips and what DAMAGE reports drawn inside, at once where the last stretch or
// put looked and when something looks elsewhere (it hears of every look through the buffer
// access). Without DAMAGE every copy reads the whole area. Include this only in .cpp files,
// after any Qt header.
#pragma once

#include <vector>

#include "platform/PixelOps.h"

struct PixelBuffer;

namespace screencopy {

// The screen rectangle (sx, sy, w, h), to go into a buffer's memory at (dx, dy).
struct PieceRead {
    int dx, dy, w, h, sx, sy;
};

// Reads the pieces into dst, the parts off the screen black. True when the server has handled
// every request sent so far.
using Reader = bool (*)(PixelBuffer* dst, const std::vector<PieceRead>& pieces);

// Fills the whole of dst with the screen at (sx, sy), as one moment's picture.
void Copy(PixelBuffer* dst, int sx, int sy, Reader read);

// The pointer was asked: until the handler ends, copies follow it, and each is replaced by the
// next one soon, so changes beside the part shown may wait.
void PointerAsked();
void HandlerEnded();

}  // namespace screencopy
