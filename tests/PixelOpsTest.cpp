/*
 * Checks the routines that stretch, copy and draw lines on 32-bit pixel surfaces, mostly with
 * source images whose pixels spell out their own position. Numbered makes such an image and
 * Reference applies the plain mapping to it one pixel at a time. The comparisons take in whole
 * buffers, so a write outside the destination rectangle fails just as a wrong pixel does. The
 * wrapped stretch is compared with StretchPixels on the unwrapped picture, so its result rests on
 * the tests of that function. Copies and lines are small enough for the expected pixels to be
 * written out by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/PixelOps.h"

namespace {

// Each source pixel's value is its own column and row, so any wrong mapping shows.
std::vector<std::uint32_t> Numbered(int w, int h) {
    std::vector<std::uint32_t> p(static_cast<std::size_t>(w) * h);
    // The row sits from bit 12 up with the column below it, so column 5 of row 3 is 0x3005. The
    // two stay apart only up to a width of 4096. Pixel (0, 0) has the value 0, which is also the
    // black expected outside the source.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint32_t>(y << 12 | x);
    return p;
}

// The position is not checked, so callers keep x and y inside the image first.
std::uint32_t At(const std::vector<std::uint32_t>& p, int w, int x, int y) {
    return p[static_cast<std::size_t>(y) * w + x];
}

TEST(StretchPixels, DestinationColumnTakesFloorOfScaledIndex) {
    // 68 columns over 205: the case where sampling at pixel centres would differ by a column.
    auto src = Numbered(100, 70);
    // As a position 0xDEAD would be column 3757 of row 13, which a source 100 wide does not have,
    // so a pixel left unwritten cannot pass.
    std::vector<std::uint32_t> dst(205u * 186u, 0xDEAD);
    StretchPixels({dst.data(), 205, 186}, {0, 0, 205, 186}, {src.data(), 100, 70}, {10, 2, 68, 62});
    for (int y = 0; y < 186; ++y)
        for (int x = 0; x < 205; ++x) {
            // Column 3 gives 3 * 68 / 205 = 204 / 205, which is 0, so it still shows source column
            // 10. Sampled at its centre it would be 238 / 205 and show column 11.
            int sx = 10 + x * 68 / 205, sy = 2 + y * 62 / 186;
            ASSERT_EQ(At(dst, 205, x, y), static_cast<std::uint32_t>(sy << 12 | sx)) << x << "," << y;
        }
}

// The mapping itself, pixel by pixel: what every faster path must reproduce.
std::vector<std::uint32_t> Reference(int dw, int dh, PixelRect d, const std::vector<std::uint32_t>& src, int srcW,
                                     int srcH, PixelRect s, std::uint32_t background) {
    // Two kinds of empty are kept apart: pixels outside the destination rectangle keep the
    // background, those inside it with no source pixel become 0.
    std::vector<std::uint32_t> out(static_cast<std::size_t>(dw) * dh, background);
    for (int y = std::max(0, d.y); y < std::min(dh, d.y + d.height); ++y)
        for (int x = std::max(0, d.x); x < std::min(dw, d.x + d.width); ++x) {
            // Only the loops are clipped; the mapping still counts from the unclipped d.x. With
            // d.x = -7 and 24 columns over 48, destination column 0 is the eighth of the
            // rectangle: 3 + 7 * 24 / 48 = 6.
            long long sx = s.x + static_cast<long long>(x - d.x) * s.width / d.width;
            long long sy = s.y + static_cast<long long>(y - d.y) * s.height / d.height;
            // Without the size checks an empty source rectangle would map every pixel to its
            // corner and show that one instead of black.
            bool inside = s.width > 0 && s.height > 0 && sx >= 0 && sy >= 0 && sx < srcW && sy < srcH;
            out[static_cast<std::size_t>(y) * dw + x] = inside ? At(src, srcW, static_cast<int>(sx), static_cast<int>(sy)) : 0;
        }
    return out;
}

TEST(StretchPixels, EveryFactorAndOffsetMatchesTheMapping) {
    struct Case {
        const char* why;
        int dw, dh;
        PixelRect d, s;
    };
    // Where the factor does not divide, the first run takes the spare pixel: 205 over 68 gives one
    // run of four and then 67 of three.
    const Case cases[] = {
        {"exact x2: whole pairs", 64, 20, {0, 0, 64, 20}, {5, 3, 32, 10}},
        {"exact x3 and x4", 63, 24, {0, 0, 63, 24}, {1, 1, 21, 6}},
        {"x4 exact", 64, 32, {0, 0, 64, 32}, {0, 0, 16, 8}},
        {"x2 not dividing: one run of three", 205, 9, {0, 0, 205, 9}, {7, 0, 102, 4}},
        {"x3 not dividing, the 68 over 205 case", 205, 186, {0, 0, 205, 186}, {10, 2, 68, 62}},
        {"x16 wide runs", 96, 40, {0, 0, 96, 40}, {2, 2, 6, 2}},
        {"x1: a plain copy", 30, 10, {0, 0, 30, 10}, {4, 4, 30, 10}},
        {"clipped on the left and at the bottom", 40, 12, {-7, 5, 48, 14}, {3, 3, 24, 7}},
        {"source partly off the left and top: black there", 40, 16, {0, 0, 40, 16}, {-3, -2, 20, 8}},
        {"source partly off the right", 40, 8, {0, 0, 40, 8}, {90, 0, 20, 4}},
        // Large enough to be written past the caches; an odd width starts rows at every alignment.
        {"past the caches", 2049, 2100, {0, 0, 2049, 2100}, {0, 0, 100, 70}},
        {"past the caches, clipped, black off the source", 2049, 2100, {-3, 2, 2060, 2100}, {-2, -1, 100, 70}},
    };
    auto src = Numbered(100, 70);
    for (const Case& c : cases) {
        // The fill is no value the source holds, so it shows which pixels were left alone.
        std::vector<std::uint32_t> dst(static_cast<std::size_t>(c.dw) * c.dh, 0xABCDEF);
        StretchPixels({dst.data(), c.dw, c.dh}, c.d, {src.data(), 100, 70}, c.s);
        EXPECT_EQ(dst, Reference(c.dw, c.dh, c.d, src, 100, 70, c.s, 0xABCDEF)) << c.why;
    }
}

// The picture laid out as a buffer that wraps: its pixel (x, y) at ((x + ox) mod w, (y + oy) mod h).
std::vector<std::uint32_t> Wrapped(const std::vector<std::uint32_t>& picture, int w, int h, int ox, int oy) {
    std::vector<std::uint32_t> memory(picture.size());
    // With ox = 95 and a width of 100, picture column 4 lies at memory column 99 and column 5 at
    // 0. The offsets must not be negative, or % would give a negative index.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            memory[static_cast<std::size_t>((y + oy) % h) * w + (x + ox) % w] = At(picture, w, x, y);
    return memory;
}

TEST(StretchWrappedPixels, AWrappedSourceStretchesAsThePictureItHolds) {
    struct Case {
        const char* why;
        int ox, oy;
        PixelRect s;
        int dw, dh;
    };
    // In the 68 over 205 case the offset 33 puts picture column 66 at memory column 99 and column
    // 67 at 0, so each row shown comes from two pieces of memory.
    const Case cases[] = {
        {"not wrapped", 0, 0, {10, 10, 20, 12}, 80, 48},
        {"the wrap inside the part shown, x4", 25, 30, {10, 10, 20, 12}, 80, 48},
        {"x2 and x3 across the wrap", 95, 69, {40, 20, 30, 20}, 90, 60},
        {"the part shown all beyond the wrap", 50, 40, {60, 40, 20, 10}, 40, 20},
        {"not dividing, the 68 over 205 case", 33, 7, {10, 2, 68, 62}, 205, 186},
        {"x16 across the wrap", 3, 2, {94, 66, 6, 4}, 96, 64},
        {"source partly off the picture: black there", 60, 60, {90, 60, 20, 20}, 40, 40},
    };
    const int w = 100, h = 70;
    auto picture = Numbered(w, h);
    for (const Case& c : cases) {
        auto memory = Wrapped(picture, w, h, c.ox, c.oy);
        std::vector<std::uint32_t> got(static_cast<std::size_t>(c.dw) * c.dh), want(got.size());
        // The source rectangle is in the picture's coordinates, not the memory's; the offsets say
        // where the picture's corner lies.
        StretchWrappedPixels({got.data(), c.dw, c.dh}, {0, 0, c.dw, c.dh}, {memory.data(), w, h}, c.s, c.ox, c.oy);
        StretchPixels({want.data(), c.dw, c.dh}, {0, 0, c.dw, c.dh}, {picture.data(), w, h}, c.s);
        EXPECT_EQ(got, want) << c.why;
    }
}

TEST(StretchPixels, ExactFactorRepeatsEachPixel) {
    auto src = Numbered(2, 2);
    std::vector<std::uint32_t> dst(16);
    StretchPixels({dst.data(), 4, 4}, {0, 0, 4, 4}, {src.data(), 2, 2}, {0, 0, 2, 2});
    const std::vector<std::uint32_t> expected = {
        0x0000, 0x0000, 0x0001, 0x0001,  //
        0x0000, 0x0000, 0x0001, 0x0001,  //
        0x1000, 0x1000, 0x1001, 0x1001,  //
        0x1000, 0x1000, 0x1001, 0x1001,
    };
    EXPECT_EQ(dst, expected);
}

TEST(StretchPixels, NothingToEnlargeOrOutsideTheSourceIsBlack) {
    auto src = Numbered(4, 4);
    std::vector<std::uint32_t> dst(9, 0xFFFFFF);
    // No source columns: the window of a client narrower than the factor shows black.
    StretchPixels({dst.data(), 3, 3}, {0, 0, 3, 3}, {src.data(), 4, 4}, {1, 1, 0, 3});
    // The white fill must be gone: an empty source paints the rectangle black rather than leaving
    // it.
    EXPECT_EQ(dst, std::vector<std::uint32_t>(9, 0));

    // Source columns left of the image read as black, the rest as the image.
    std::vector<std::uint32_t> row(4, 0xFFFFFF);
    StretchPixels({row.data(), 4, 1}, {0, 0, 4, 1}, {src.data(), 4, 4}, {-2, 0, 4, 1});
    // The columns map to -2, -1, 0 and 1. The third zero is the image's own first pixel, so it is
    // the last value that shows the image starting in the right place.
    EXPECT_EQ(row, (std::vector<std::uint32_t>{0, 0, 0x0000, 0x0001}));
}

TEST(CopyPixels, ClipsToBothSurfaces) {
    auto src = Numbered(3, 3);
    std::vector<std::uint32_t> dst(9, 7);
    CopyPixels({dst.data(), 3, 3}, 1, 1, {src.data(), 3, 3}, {0, 0, 3, 3});
    // Moved by one each way, only the source's upper left 2 x 2 pixels fit; the 7s are untouched.
    EXPECT_EQ(dst, (std::vector<std::uint32_t>{7, 7, 7, 7, 0x0000, 0x0001, 7, 0x1000, 0x1001}));
    std::vector<std::uint32_t> back(9, 7);
    CopyPixels({back.data(), 3, 3}, -1, 0, {src.data(), 3, 3}, {0, 0, 3, 1});
    // Source column 0 falls off the left, so columns 1 and 2 land first and the third pixel keeps
    // its 7.
    EXPECT_EQ(back, (std::vector<std::uint32_t>{0x0001, 0x0002, 7, 7, 7, 7, 7, 7, 7}));
}

TEST(DrawPixelLine, LeavesOutTheEndPoint) {
    std::vector<std::uint32_t> p(4 * 3, 0x123456);
    DrawPixelLine({p.data(), 4, 3}, 0, 1, 4, 1, false, 0);
    // The end point (4, 1) is already off the surface; its index would be 8, the first pixel of
    // the last row, which must keep its colour.
    EXPECT_EQ(p, (std::vector<std::uint32_t>{0x123456, 0x123456, 0x123456, 0x123456, 0, 0, 0, 0, 0x123456,
                                             0x123456, 0x123456, 0x123456}));
    std::vector<std::uint32_t> q(3, 0x0000FF);
    DrawPixelLine({q.data(), 1, 3}, 0, 0, 0, 2, true, 0);
    // Inverting flips the low 24 bits and leaves the top byte 0; the colour passed, 0, does not
    // show.
    EXPECT_EQ(q, (std::vector<std::uint32_t>{0xFFFF00, 0xFFFF00, 0x0000FF})) << "inverted, end row untouched";
}

}  // namespace
