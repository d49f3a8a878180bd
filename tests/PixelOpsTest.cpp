#include <gtest/gtest.h>

#include <vector>

#include "platform/PixelOps.h"

namespace {

// Each source pixel's value is its own column and row, so any wrong mapping shows.
std::vector<std::uint32_t> Numbered(int w, int h) {
    std::vector<std::uint32_t> p(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint32_t>(y << 12 | x);
    return p;
}

std::uint32_t At(const std::vector<std::uint32_t>& p, int w, int x, int y) {
    return p[static_cast<std::size_t>(y) * w + x];
}

TEST(StretchPixels, DestinationColumnTakesFloorOfScaledIndex) {
    // 68 columns over 205: the case where sampling at pixel centres would differ by a column.
    auto src = Numbered(100, 70);
    std::vector<std::uint32_t> dst(205u * 186u, 0xDEAD);
    StretchPixels({dst.data(), 205, 186}, {0, 0, 205, 186}, {src.data(), 100, 70}, {10, 2, 68, 62});
    for (int y = 0; y < 186; ++y)
        for (int x = 0; x < 205; ++x) {
            int sx = 10 + x * 68 / 205, sy = 2 + y * 62 / 186;
            ASSERT_EQ(At(dst, 205, x, y), static_cast<std::uint32_t>(sy << 12 | sx)) << x << "," << y;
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
    EXPECT_EQ(dst, std::vector<std::uint32_t>(9, 0));

    // Source columns left of the image read as black, the rest as the image.
    std::vector<std::uint32_t> row(4, 0xFFFFFF);
    StretchPixels({row.data(), 4, 1}, {0, 0, 4, 1}, {src.data(), 4, 4}, {-2, 0, 4, 1});
    EXPECT_EQ(row, (std::vector<std::uint32_t>{0, 0, 0x0000, 0x0001}));
}

TEST(CopyPixels, ClipsToBothSurfaces) {
    auto src = Numbered(3, 3);
    std::vector<std::uint32_t> dst(9, 7);
    CopyPixels({dst.data(), 3, 3}, 1, 1, {src.data(), 3, 3}, {0, 0, 3, 3});
    EXPECT_EQ(dst, (std::vector<std::uint32_t>{7, 7, 7, 7, 0x0000, 0x0001, 7, 0x1000, 0x1001}));
    std::vector<std::uint32_t> back(9, 7);
    CopyPixels({back.data(), 3, 3}, -1, 0, {src.data(), 3, 3}, {0, 0, 3, 1});
    EXPECT_EQ(back, (std::vector<std::uint32_t>{0x0001, 0x0002, 7, 7, 7, 7, 7, 7, 7}));
}

TEST(DrawPixelLine, LeavesOutTheEndPoint) {
    std::vector<std::uint32_t> p(4 * 3, 0x123456);
    DrawPixelLine({p.data(), 4, 3}, 0, 1, 4, 1, false, 0);
    EXPECT_EQ(p, (std::vector<std::uint32_t>{0x123456, 0x123456, 0x123456, 0x123456, 0, 0, 0, 0, 0x123456,
                                             0x123456, 0x123456, 0x123456}));
    std::vector<std::uint32_t> q(3, 0x0000FF);
    DrawPixelLine({q.data(), 1, 3}, 0, 0, 0, 2, true, 0);
    EXPECT_EQ(q, (std::vector<std::uint32_t>{0xFFFF00, 0xFFFF00, 0x0000FF})) << "inverted, end row untouched";
}

}  // namespace
