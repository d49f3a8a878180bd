// Screen copies that read from the server only what changed. The layer keeps the last copy it
// made; a new copy of an area overlapping it reuses those pixels, moved with the area, and reads
// the uncovered strips and what DAMAGE reports drawn inside. Without DAMAGE every copy reads
// the whole area. Include this only in .cpp files, after any Qt header.
#pragma once

struct PixelBuffer;

namespace screencopy {

// Reads the screen rectangle (sx, sy, w, h) into dst at (dx, dy), the part off the screen black.
using Reader = void (*)(PixelBuffer* dst, int dx, int dy, int w, int h, int sx, int sy);

// Fills the whole of dst with the screen at (sx, sy), as one moment's picture.
void Copy(PixelBuffer* dst, int sx, int sy, Reader read);

// The pool asks before freeing a buffer: true when it is the last copy, which is kept.
bool Adopt(PixelBuffer* buffer);
// Something other than a screen copy is about to change the buffer's pixels.
void Touched(PixelBuffer* buffer);
// Forgets the last copy and stops following damage.
void Reset();

}  // namespace screencopy
