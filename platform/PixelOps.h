// Pixel loops on packed 32-bit rows, free of any window system, so they can be measured and
// checked on tiny buffers.
#pragma once

#include <algorithm>
#include <cstdint>

struct PixelRect {
    int x, y, width, height;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

inline bool IsEmpty(const PixelRect& r) { return r.width <= 0 || r.height <= 0; }

// The part two rectangles share; empty (of no size) when they do not meet.
inline PixelRect Intersection(const PixelRect& a, const PixelRect& b) {
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

struct PixelSurface {
    std::uint32_t* pixels;
    int width;
    int height;  // rows are packed: the stride is the width
};

// Enlarges src area s onto dst area d by repeating pixels: destination column i takes source
// column s.x + floor(i * s.width / d.width), rows likewise. Source pixels outside the source
// surface, and a source of no area, give black. The destination is clipped to its surface.
void StretchPixels(PixelSurface dst, PixelRect d, const PixelSurface& src, PixelRect s);
// The same from a source whose picture wraps around its edges: the picture's pixel (x, y) is
// the surface's ((x + originX) mod width, (y + originY) mod height).
void StretchWrappedPixels(PixelSurface dst, PixelRect d, const PixelSurface& src, PixelRect s, int originX, int originY);

// Copies w x h pixels, clipped to both surfaces.
void CopyPixels(PixelSurface dst, int dx, int dy, const PixelSurface& src, PixelRect s);

// A one-pixel-wide axis-parallel line from (x0, y0) to (x1, y1), the end point left out.
// invert: flip the colour bits; otherwise set to colour. Clipped to the surface.
void DrawPixelLine(PixelSurface dst, int x0, int y0, int x1, int y1, bool invert, std::uint32_t colour);
