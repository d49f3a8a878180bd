#include "platform/PixelOps.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Source index for each destination step, or -1 when it falls outside the source; the picture's
// index moved by `origin` and wrapped, as it lies in memory. The floor of i * srcLength / count
// is stepped rather than divided: a division a step cost as much as the stretch of a small area.
std::vector<int> SourceIndices(int count, int srcStart, int srcLength, int srcLimit, int origin) {
    std::vector<int> table(static_cast<std::size_t>(count));
    const long long whole = srcLength / count, part = srcLength % count;
    long long s = srcStart, rest = 0;
    for (int i = 0; i < count; ++i) {
        table[static_cast<std::size_t>(i)] = (s >= 0 && s < srcLimit) ? static_cast<int>((s + origin) % srcLimit) : -1;
        s += whole;
        rest += part;
        if (rest >= count) {
            ++s;
            rest -= count;
        }
    }
    return table;
}

void FillRow(std::uint32_t* row, int count, std::uint32_t colour) { std::fill(row, row + count, colour); }

// Destination columns that show the same source column, side by side: enlarging by m gives
// runs of about m, which fill faster than one look-up a pixel.
struct ColumnRun {
    int source;
    int length;
};

std::vector<ColumnRun> ColumnRuns(const std::vector<int>& cols, int from, int to) {
    std::vector<ColumnRun> runs;
    for (int i = from; i < to; ++i) {
        int c = cols[static_cast<std::size_t>(i)];
        if (!runs.empty() && runs.back().source == c)
            ++runs.back().length;
        else
            runs.push_back({c, 1});
    }
    return runs;
}

// Two equal pixels in one 64-bit store: at small factors a call to fill a run of two or three
// costs more than the pixels.
inline void PutPair(std::uint32_t* p, std::uint32_t c) {
    std::uint64_t pair = (static_cast<std::uint64_t>(c) << 32) | c;
    std::memcpy(p, &pair, sizeof pair);
}

inline std::uint32_t* PutRun(std::uint32_t* p, int length, std::uint32_t c) {
    switch (length) {
        case 1: p[0] = c; break;
        case 2: PutPair(p, c); break;
        case 3: PutPair(p, c); p[2] = c; break;
        case 4: PutPair(p, c); PutPair(p + 2, c); break;
        default: std::fill_n(p, length, c); break;
    }
    return p + length;
}

// Runs side by side of one length (two to four) that take consecutive source columns, as an
// exact factor gives: one span across the row, or two where the source wraps. Length 0: other
// runs, filled one by one.
struct RunSpan {
    std::size_t first, count;
    int length;
};

std::vector<RunSpan> Spans(const std::vector<ColumnRun>& runs) {
    std::vector<RunSpan> spans;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const ColumnRun& r = runs[i];
        const bool uniform = r.source >= 0 && r.length >= 2 && r.length <= 4;
        if (!spans.empty()) {
            RunSpan& last = spans.back();
            const bool continues = uniform && last.length == r.length && r.source == runs[i - 1].source + 1;
            if (continues || (!uniform && !last.length)) {
                ++last.count;
                continue;
            }
        }
        spans.push_back({i, 1, uniform ? r.length : 0});
    }
    return spans;
}

template <int L>
void UniformRow(std::uint32_t* out, const std::uint32_t* in, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) PutRun(out + i * L, L, in[i]);
}

// One destination row from one source row.
void StretchRow(std::uint32_t* out, const std::uint32_t* in, const std::vector<ColumnRun>& runs,
                const std::vector<RunSpan>& spans) {
    for (const RunSpan& span : spans) {
        const ColumnRun* r = runs.data() + span.first;
        switch (span.length) {
            case 2: UniformRow<2>(out, in + r->source, span.count); break;
            case 3: UniformRow<3>(out, in + r->source, span.count); break;
            case 4: UniformRow<4>(out, in + r->source, span.count); break;
            default:
                for (std::size_t i = 0; i < span.count; ++i) out = PutRun(out, r[i].length, r[i].source < 0 ? 0u : in[r[i].source]);
                continue;
        }
        out += span.count * static_cast<std::size_t>(span.length);
    }
}

// An enlargement larger than this is written past the caches: nothing reads it again before it
// leaves them, and a store that bypasses them need not fetch the line it writes first.
constexpr std::size_t kStreamedBytes = std::size_t{16} << 20;

bool Streamed(int width, int height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4 > kStreamedBytes;
}

void StreamRow(std::uint32_t* out, const std::uint32_t* in, std::size_t n) {
#if defined(__SSE2__)
    std::size_t i = 0;
    for (; i < n && reinterpret_cast<std::uintptr_t>(out + i) % 16; ++i) out[i] = in[i];
    for (; i + 4 <= n; i += 4)
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)));
    for (; i < n; ++i) out[i] = in[i];
#else
    std::memcpy(out, in, n * 4);
#endif
}

// The streamed stores are seen by other processes (the X server reading the shared pixels) only
// after this.
void EndStreaming() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

}  // namespace

void StretchPixels(PixelSurface dst, PixelRect d, const PixelSurface& src, PixelRect s) {
    StretchWrappedPixels(dst, d, src, s, 0, 0);
}

void StretchWrappedPixels(PixelSurface dst, PixelRect d, const PixelSurface& src, PixelRect s, int originX, int originY) {
    if (d.width <= 0 || d.height <= 0) return;
    int x0 = std::max(0, d.x), x1 = std::min(dst.width, d.x + d.width);
    int y0 = std::max(0, d.y), y1 = std::min(dst.height, d.y + d.height);
    if (x0 >= x1 || y0 >= y1) return;
    bool noSource = s.width <= 0 || s.height <= 0;
    std::vector<ColumnRun> runs =
        noSource ? std::vector<ColumnRun>{}
                 : ColumnRuns(SourceIndices(d.width, s.x, s.width, src.width, originX), x0 - d.x, x1 - d.x);
    const std::vector<RunSpan> spans = Spans(runs);
    std::vector<int> rows = noSource ? std::vector<int>{} : SourceIndices(d.height, s.y, s.height, src.height, originY);
    const auto n = static_cast<std::size_t>(x1 - x0);
    // Streamed: each row is built in a cached scratch row and then written out.
    const bool streamed = Streamed(x1 - x0, y1 - y0);
    std::vector<std::uint32_t> built(streamed ? n : 0);
    int prevRow = -2;
    for (int y = y0; y < y1; ++y) {
        std::uint32_t* out = dst.pixels + static_cast<std::size_t>(y) * dst.width + x0;
        int srcRow = noSource ? -1 : rows[static_cast<std::size_t>(y - d.y)];
        if (srcRow == prevRow && y > y0) {
            // Repeated source rows are the common case when enlarging: copy the row just built.
            if (streamed)
                StreamRow(out, built.data(), n);
            else
                std::memcpy(out, out - dst.width, n * 4);
            continue;
        }
        prevRow = srcRow;
        std::uint32_t* row = streamed ? built.data() : out;
        if (srcRow < 0)
            FillRow(row, x1 - x0, 0);
        else
            StretchRow(row, src.pixels + static_cast<std::size_t>(srcRow) * src.width, runs, spans);
        if (streamed) StreamRow(out, row, n);
    }
    if (streamed) EndStreaming();
}

void CopyPixels(PixelSurface dst, int dx, int dy, const PixelSurface& src, PixelRect s) {
    // Column i of the area is copied when it lies inside both surfaces; rows likewise.
    int left = std::max({0, -s.x, -dx});
    int top = std::max({0, -s.y, -dy});
    int right = std::min({s.width, src.width - s.x, dst.width - dx});
    int bottom = std::min({s.height, src.height - s.y, dst.height - dy});
    if (left >= right || top >= bottom) return;
    std::size_t bytes = static_cast<std::size_t>(right - left) * 4;
    for (int y = top; y < bottom; ++y) {
        const std::uint32_t* in = src.pixels + static_cast<std::size_t>(s.y + y) * src.width + s.x + left;
        std::uint32_t* out = dst.pixels + static_cast<std::size_t>(dy + y) * dst.width + dx + left;
        std::memmove(out, in, bytes);
    }
}

void DrawPixelLine(PixelSurface dst, int x0, int y0, int x1, int y1, bool invert, std::uint32_t colour) {
    int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i < steps; ++i) {
        int x = x0 + (x1 - x0) * i / steps;
        int y = y0 + (y1 - y0) * i / steps;
        if (x < 0 || y < 0 || x >= dst.width || y >= dst.height) continue;
        std::uint32_t& p = dst.pixels[static_cast<std::size_t>(y) * dst.width + x];
        p = invert ? (p ^ 0x00FFFFFFu) : colour;
    }
}
