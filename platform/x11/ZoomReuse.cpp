#include "platform/x11/ZoomReuse.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/x11/PixelBuffer.h"
#include "platform/x11/ScreenCopy.h"

namespace zoomreuse {
namespace {

struct Kept {
    PixelBuffer* buffer = nullptr;
    bool adopted = false;  // let go of by its owner, and now the layer's
    Recipe recipe;         // its source may be gone: only the sizes below are looked at
    int srcWidth = 0, srcHeight = 0;
};

Kept g_kept;

// Beyond this share of the picture, enlarging it all again costs no more.
constexpr int kMostRedonePercent = 50;

int Wrap(int v, int size) { return ((v % size) + size) % size; }

// The pixels [lo, hi) a line covers along its axis, the end point left out.
void Span(int a, int b, int* lo, int* hi) {
    *lo = a < b ? a : b + 1;
    *hi = a < b ? b : a + 1;
}

// Positions every `step` pixels over [0, size), each once, from some start below `step`.
bool Periodic(std::vector<int> at, int step, int size) {
    if (at.empty()) return true;
    std::sort(at.begin(), at.end());
    if (at.front() >= step) return false;
    for (std::size_t i = 1; i < at.size(); ++i)
        if (at[i] - at[i - 1] != step) return false;
    return at.back() + step >= size;
}

// Lines an upward or downward move by whole source pixels leaves where they were: whole
// columns anywhere, and whole rows repeating with the enlargement's cells, as grid lines do,
// all drawn alike.
bool GridLike(const std::vector<Line>& lines, int w, int h, int my) {
    std::vector<int> ys;
    for (const Line& l : lines) {
        if (l.invert != lines.front().invert || (!l.invert && l.colour != lines.front().colour)) return false;
        int lo = 0, hi = 0;
        if (l.x0 == l.x1 && l.y0 != l.y1) {
            Span(l.y0, l.y1, &lo, &hi);
            if (lo > 0 || hi < h) return false;
        } else if (l.y0 == l.y1 && l.x0 != l.x1) {
            Span(l.x0, l.x1, &lo, &hi);
            if (lo > 0 || hi < w) return false;
            ys.push_back(l.y0);
        } else {
            return false;
        }
    }
    return Periodic(ys, my, h);
}

// A recorded line as it falls inside q, drawn into `out`, which holds q's pixels: the same
// pixels the whole line would set, the end point left out.
void DrawClipped(const PixelSurface& out, const PixelRect& q, const Line& l) {
    bool vertical = l.x0 == l.x1;
    int fixed = vertical ? l.x0 : l.y0, a = vertical ? l.y0 : l.x0, b = vertical ? l.y1 : l.x1;
    int lo = 0, hi = 0;
    Span(a, b, &lo, &hi);
    int qFixed = vertical ? q.x : q.y, qFixedEnd = qFixed + (vertical ? q.width : q.height);
    int qLo = vertical ? q.y : q.x, qHi = qLo + (vertical ? q.height : q.width);
    if (a == b || fixed < qFixed || fixed >= qFixedEnd) return;
    for (int t = std::max(lo, qLo); t < std::min(hi, qHi); ++t) {
        int x = (vertical ? fixed : t) - q.x, y = (vertical ? t : fixed) - q.y;
        std::uint32_t& p = out.pixels[static_cast<std::size_t>(y) * out.width + x];
        p = l.invert ? (p ^ 0x00FFFFFFu) : l.colour;
    }
}

// The part q of the enlargement, made afresh and written where it lies in dst's memory.
void Remake(PixelBuffer* dst, const Recipe& r, const PixelRect& q) {
    std::vector<std::uint32_t> part(static_cast<std::size_t>(q.width) * q.height);
    PixelSurface out{part.data(), q.width, q.height};
    StretchWrappedPixels(out, {-q.x, -q.y, dst->width, dst->height}, {r.src->pixels, r.src->width, r.src->height}, r.from,
                         r.src->originX, r.src->originY);
    for (const Line& l : r.lines) DrawClipped(out, q, l);
    for (const MemoryPieces::Piece& m : pixelpool::Pieces(dst, q))
        for (int row = 0; row < m.memory.height; ++row)
            std::memcpy(dst->pixels + static_cast<std::size_t>(m.memory.y + row) * dst->width + m.memory.x,
                        part.data() + static_cast<std::size_t>(m.pictureY - q.y + row) * q.width + (m.pictureX - q.x),
                        static_cast<std::size_t>(m.memory.width) * 4);
}

// The parts of the new enlargement that the old one, moved, does not hold: the rows the move
// uncovers, and the enlargement of what changed in the source.
std::vector<PixelRect> ToRemake(const Recipe& r, int w, int h, int mx, int my, const screencopy::Move& move) {
    std::vector<PixelRect> out;
    int sy = move.dy * my;
    if (sy > 0) out.push_back({0, h - sy, w, sy});
    if (sy < 0) out.push_back({0, 0, w, -sy});
    for (const PixelRect& c : move.changed) {
        PixelRect inside = Intersection(c, r.from);
        if (IsEmpty(inside)) continue;
        out.push_back({(inside.x - r.from.x) * mx, (inside.y - r.from.y) * my, inside.width * mx, inside.height * my});
    }
    return out;
}

// Whether the new enlargement is the kept one moved by whole source rows: the same sizes, the
// same part of the source and lines, a whole factor, and a source that only moved up or down.
bool Fits(const Recipe& r, const screencopy::Move** move) {
    const Recipe& k = g_kept.recipe;
    const PixelBuffer* d = r.dst;
    if (!g_kept.adopted || !g_kept.buffer || g_kept.buffer->width != d->width || g_kept.buffer->height != d->height)
        return false;
    if (k.from != r.from || k.lines != r.lines || g_kept.srcWidth != r.src->width || g_kept.srcHeight != r.src->height)
        return false;
    if (r.from.width <= 0 || r.from.height <= 0 || d->width % r.from.width || d->height % r.from.height) return false;
    if (r.from.x < 0 || r.from.y < 0 || r.from.x + r.from.width > r.src->width || r.from.y + r.from.height > r.src->height)
        return false;
    if (!GridLike(r.lines, d->width, d->height, d->height / r.from.height)) return false;
    static const screencopy::Move still{};
    if (k.parent == r.parent) {
        *move = &still;
        return true;
    }
    *move = screencopy::LastMove();
    // A sideways move would leave the picture split inside its rows, and the server puts a
    // part of a row several times slower than whole rows: that costs more than it saves.
    return *move && (*move)->from == k.parent && (*move)->to == r.parent && (*move)->dx == 0;
}

void Drop() {
    PixelBuffer* b = g_kept.adopted ? g_kept.buffer : nullptr;
    g_kept = {};
    if (b) pixelpool::Release(b);
}

}  // namespace

bool MakeFromKept(const Recipe& r) {
    const screencopy::Move* move = nullptr;
    if (!Fits(r, &move)) return false;
    PixelBuffer* d = r.dst;
    int w = d->width, h = d->height, mx = w / r.from.width, my = h / r.from.height;
    std::vector<PixelRect> redo = ToRemake(r, w, h, mx, my, *move);
    long area = 0;
    for (const PixelRect& q : redo) area += static_cast<long>(q.width) * q.height;
    if (area * 100 > static_cast<long>(w) * h * kMostRedonePercent) return false;
    pixelpool::SwapMemory(d, g_kept.buffer);
    Drop();
    // The new picture's row y is the old one's row y + dy * my: the memory stays, its start moves.
    d->originY = Wrap(d->originY + move->dy * my, h);
    d->stale = false;
    for (const PixelRect& q : redo)
        if (PixelRect inside = Intersection(q, {0, 0, w, h}); !IsEmpty(inside)) Remake(d, r, inside);
    return true;
}

void Made(const Recipe& r) {
    if (g_kept.buffer != r.dst) Drop();
    g_kept = {r.dst, false, r, r.src->width, r.src->height};
}

bool Adopt(PixelBuffer* buffer) {
    if (!buffer || buffer != g_kept.buffer || g_kept.adopted) return false;
    g_kept.adopted = true;
    return true;
}

void Touched(PixelBuffer* buffer) {
    if (buffer && buffer == g_kept.buffer) Drop();
}

void Reset() { Drop(); }

}  // namespace zoomreuse
