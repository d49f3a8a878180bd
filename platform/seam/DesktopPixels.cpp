/*
 * Converts points between X's coordinates and the desktop's pixels, monitor by monitor. Layout
 * builds the table of paired rectangles that FromX, ToX and Extent then read; both conversions
 * share Map, differing only in which rectangle of the pair is the source.
 */
#include "platform/seam/DesktopPixels.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace desktoppixels {

namespace {

bool Overlap(int a, int aLength, int b, int bLength) { return a < b + bLength && b < a + aLength; }

// Distance from p to the rectangle, zero inside.
long Distance(const monitors::Area& a, Point p) {
    // Counts to the last pixel inside: for x from 0 to 99, a point at 100 is 1 away.
    long dx = p.x < a.x ? a.x - p.x : p.x >= a.x + a.width ? p.x - (a.x + a.width - 1) : 0;
    long dy = p.y < a.y ? a.y - p.y : p.y >= a.y + a.height ? p.y - (a.y + a.height - 1) : 0;
    return dx + dy;
}

// Floors, also left of a monitor's origin.
int Scale(int offset, int to, int from) {
    // 64 bits keep the product from overflowing. Plain division would round -1 * 2 / 3 to 0; this
    // gives -1. The divisor must be positive, which Map ensures.
    std::int64_t v = static_cast<std::int64_t>(offset) * to;
    return static_cast<int>(v >= 0 ? v / from : -((-v + from - 1) / from));
}

Point Map(const std::vector<Monitor>& layout, Point p, bool fromX) {
    const Monitor* best = nullptr;
    long nearest = LONG_MAX;
    for (const Monitor& m : layout) {
        long d = Distance(fromX ? m.x : m.pixels, p);
        // On a tie the earlier monitor stays.
        if (d < nearest) nearest = d, best = &m;
    }
    if (!best) return p;
    const monitors::Area& from = fromX ? best->x : best->pixels;
    const monitors::Area& to = fromX ? best->pixels : best->x;
    if (from.width <= 0 || from.height <= 0) return p;
    return {to.x + Scale(p.x - from.x, to.width, from.width), to.y + Scale(p.y - from.y, to.height, from.height)};
}

}  // namespace

std::vector<Monitor> Layout(const std::vector<monitors::Area>& x, const std::vector<monitors::Area>& sizes) {
    std::vector<Monitor> out;
    for (std::size_t i = 0; i < x.size(); ++i) {
        monitors::Area size = i < sizes.size() ? sizes[i] : monitors::Area{};
        out.push_back({x[i], {x[i].x, x[i].y, size.width > 0 ? size.width : x[i].width,
                              size.height > 0 ? size.height : x[i].height}});
    }
    std::vector<Monitor> placed = out;
    for (std::size_t i = 0; i < out.size(); ++i)
        for (const Monitor& m : out) {
            const monitors::Area& a = out[i].x;
            // Growth adds up along the row: beside a 1280-wide monitor of 2560 pixels, a neighbour
            // at 1280 moves to 2560.
            if (m.x.x + m.x.width <= a.x && Overlap(m.x.y, m.x.height, a.y, a.height))
                placed[i].pixels.x += m.pixels.width - m.x.width;
            if (m.x.y + m.x.height <= a.y && Overlap(m.x.x, m.x.width, a.x, a.width))
                placed[i].pixels.y += m.pixels.height - m.x.height;
        }
    return placed;
}

Point FromX(const std::vector<Monitor>& layout, Point p) { return Map(layout, p, true); }
Point ToX(const std::vector<Monitor>& layout, Point p) { return Map(layout, p, false); }

Point Extent(const std::vector<Monitor>& layout, Point xScreen) {
    if (layout.empty()) return xScreen;
    Point e;
    for (const Monitor& m : layout) {
        e.x = std::max(e.x, m.pixels.x + m.pixels.width);
        e.y = std::max(e.y, m.pixels.y + m.pixels.height);
    }
    return e;
}

}  // namespace desktoppixels
