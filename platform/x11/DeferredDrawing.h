// A stretch over a whole bitmap, and lines drawn on it after, are recorded rather than done
// until something reads or changes the pixels (through the buffer access). A picture that only
// goes to a window already showing it is then never made at all. Include this only in .cpp files, after any Qt header.
#pragma once

#include <cstdint>

#include "platform/PixelOps.h"

struct PixelBuffer;

namespace deferred {

// Records the stretch of src's `from` over the whole of dst, when src's picture is named;
// false when it must be done now.
bool Stretch(PixelBuffer* dst, PixelBuffer* src, const PixelRect& from);
// Records a line on a bitmap whose stretch is still recorded; false when it must be drawn now.
bool Line(PixelBuffer* dst, int x0, int y0, int x1, int y1, bool invert, std::uint32_t colour);

// What b shows, named (0: unknown), whether it is made yet or not.
std::uint64_t Name(PixelBuffer* b);

}  // namespace deferred
