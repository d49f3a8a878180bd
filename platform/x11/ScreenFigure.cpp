/*
 * Keeps the list of inverted pieces and works out which screen pixels they leave inverted. Toggle
 * removes a piece equal to the new one or else appends it, so the list holds no piece twice.
 * Patches gathers the covered pixels of the whole list as sorted keys, keeps those covered an odd
 * number of times, then walks the pieces again in list order to hand out each such pixel once.
 */
#include "platform/x11/ScreenFigure.h"

#include <algorithm>

namespace {

bool SameRect(const PixelRect& a, const PixelRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

bool Inside(const PixelRect& r, int x, int y) {
    return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

PixelRect OnScreen(const PixelRect& r, int w, int h) {
    int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    int x1 = std::min(r.x + r.width, w), y1 = std::min(r.y + r.height, h);
    // A rectangle off the screen gets size zero, not a negative one that would break the mask's
    // size: x -10 with width 4 gives x1 = -6, so width 0.
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

bool Covers(const FigurePiece& p, int x, int y) {
    return !(p.dotted && ((x + y) & 1)) && !Inside(p.spared, x, y);
}

std::uint64_t Key(int x, int y) {
    // The row takes the high half, so sorted keys run row by row; the 32-bit casts keep a negative
    // x from spreading its sign into the row.
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(y)) << 32) | static_cast<std::uint32_t>(x);
}

template <typename F>
void ForEachPixel(const FigurePiece& p, const PixelRect& bounds, F f) {
    for (int y = bounds.y; y < bounds.y + bounds.height; ++y)
        for (int x = bounds.x; x < bounds.x + bounds.width; ++x)
            if (Covers(p, x, y)) f(x, y);
}

}  // namespace

bool operator==(const FigurePiece& a, const FigurePiece& b) {
    return SameRect(a.area, b.area) && a.dotted == b.dotted && SameRect(a.spared, b.spared);
}

bool ScreenFigure::Has(const FigurePiece& piece) const {
    return std::find(pieces_.begin(), pieces_.end(), piece) != pieces_.end();
}

void ScreenFigure::Toggle(const FigurePiece& piece) {
    // An empty piece inverts nothing, yet in the list it would make empty() false.
    if (piece.area.width <= 0 || piece.area.height <= 0) return;
    auto same = std::find(pieces_.begin(), pieces_.end(), piece);
    if (same != pieces_.end())
        pieces_.erase(same);
    else
        pieces_.push_back(piece);
}

std::vector<FigurePatch> ScreenFigure::Patches(int screenWidth, int screenHeight) const {
    std::vector<std::uint64_t> all;
    for (const FigurePiece& p : pieces_)
        ForEachPixel(p, OnScreen(p.area, screenWidth, screenHeight), [&](int x, int y) { all.push_back(Key(x, y)); });
    std::sort(all.begin(), all.end());
    // Odd counts stay inverted; `taken` marks those already given to a patch.
    std::vector<std::uint64_t> odd;
    for (std::size_t i = 0; i < all.size();) {
        std::size_t j = i;
        while (j < all.size() && all[j] == all[i]) ++j;
        // Three pieces over one pixel make a run of 3, which is kept; two make 2 and cancel.
        if ((j - i) % 2 == 1) odd.push_back(all[i]);
        i = j;
    }
    std::vector<std::uint8_t> taken(odd.size(), 0);
    std::vector<FigurePatch> patches;
    for (const FigurePiece& p : pieces_) {
        FigurePatch patch{OnScreen(p.area, screenWidth, screenHeight), {}};
        patch.shown.assign(static_cast<std::size_t>(patch.bounds.width) * static_cast<std::size_t>(patch.bounds.height), 0);
        bool any = false;
        ForEachPixel(p, patch.bounds, [&](int x, int y) {
            auto it = std::lower_bound(odd.begin(), odd.end(), Key(x, y));
            // A pixel under three pieces is in `odd` once: the first piece takes it, the other two
            // skip it here.
            if (it == odd.end() || *it != Key(x, y) || taken[static_cast<std::size_t>(it - odd.begin())]) return;
            taken[static_cast<std::size_t>(it - odd.begin())] = 1;
            patch.shown[static_cast<std::size_t>((y - patch.bounds.y) * patch.bounds.width + (x - patch.bounds.x))] = 1;
            any = true;
        });
        if (any) patches.push_back(std::move(patch));
    }
    return patches;
}
