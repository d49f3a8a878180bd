// The last enlargement the layer made, kept for the next one: when the picture it came from has
// only moved up or down, or not at all, and the factor is whole, the new one is the old one
// moved, and only the rows that came into view and what changed are enlarged again. Include this only in .cpp files, after
// any Qt header.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/PixelOps.h"

struct PixelBuffer;

namespace zoomreuse {

// A line drawn over an enlargement after the stretch, as recorded.
struct Line {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool invert = false;
    std::uint32_t colour = 0;
    friend bool operator==(const Line&, const Line&) = default;
};

// What an enlargement is made of: src's `from` stretched over the whole of dst, lines after.
struct Recipe {
    PixelBuffer* dst = nullptr;
    PixelBuffer* src = nullptr;
    PixelRect from{};
    std::uint64_t parent = 0;  // the source's name
    std::vector<Line> lines;
};

// Makes dst from the kept enlargement when that is sound; false leaves dst as it was.
bool MakeFromKept(const Recipe& r);
// dst was just made afresh from the recipe: it is the one to keep once it is let go.
void Made(const Recipe& r);
// The pool asks before freeing a buffer: true when it is the last one made, now kept.
bool Adopt(PixelBuffer* buffer);
// Something is about to change the buffer's pixels: it no longer shows what it was made as.
void Touched(PixelBuffer* buffer);
// Frees what is kept.
void Reset();

}  // namespace zoomreuse
