// Pixel loops on packed 32-bit rows, free of any window system, so they can be measured and
// checked on tiny buffers.
#pragma once

#include <cstdint>

struct PixelRect {
    int x, y, width, height;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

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
