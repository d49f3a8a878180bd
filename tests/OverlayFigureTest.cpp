// What the frame overlay shows and what it repairs, on figures of a few pixels: the pixels an
// inverting drawing leaves inverted, and screen reads that still see an overlay taken down.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/x11/OverlayMemory.h"
#include "platform/x11/ScreenFigure.h"

namespace {

// The patches over a screen of w x h as rows: '#' shown, '.' not, '2' shown by two patches.
std::vector<std::string> Render(const ScreenFigure& figure, int w, int h) {
    std::vector<std::string> rows(static_cast<std::size_t>(h), std::string(static_cast<std::size_t>(w), '.'));
    for (const FigurePatch& p : figure.Patches(w, h))
        for (int y = p.bounds.y; y < p.bounds.y + p.bounds.height; ++y)
            for (int x = p.bounds.x; x < p.bounds.x + p.bounds.width; ++x) {
                if (!p.at(x, y)) continue;
                char& c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
                c = c == '.' ? '#' : '2';
            }
    return rows;
}

struct FigureCase {
    const char* why;
    std::vector<FigurePiece> pieces;  // toggled in this order
    std::vector<std::string> shown;   // on a 6 x 4 screen
    bool empty = false;               // nothing left drawn, not even off the screen
};

TEST(ScreenFigure, ShowsThePixelsInvertedAnOddNumberOfTimes) {
    const PixelRect none{};
    const FigureCase cases[] = {
        {"a dotted strip covers the checkerboard's even pixels only",
         {{{0, 1, 6, 1}, true, none}},
         {"......", ".#.#.#", "......", "......"}},
        {"a piece drawn again is erased",
         {{{0, 1, 6, 1}, true, none}, {{0, 1, 6, 1}, true, none}},
         {"......", "......", "......", "......"},
         true},
        {"a crosshair's centre is inverted twice and keeps its colour",
         {{{2, 0, 1, 4}, false, none}, {{0, 2, 5, 1}, false, none}},
         {"..#...", "..#...", "##.##.", "..#..."}},
        {"the spared rectangle is left out",
         {{{0, 0, 6, 1}, false, {2, 0, 2, 2}}},
         {"##..##", "......", "......", "......"}},
        {"pieces reaching off the screen are cut at its edges",
         {{{-2, 3, 4, 3}, false, none}, {{5, -1, 3, 2}, false, none}},
         {".....#", "......", "......", "##...."}},
        {"erasing one of two crossing pieces leaves the other whole",
         {{{2, 0, 1, 4}, false, none}, {{0, 2, 5, 1}, false, none}, {{2, 0, 1, 4}, false, none}},
         {"......", "......", "#####.", "......"}},
    };
    for (const FigureCase& c : cases) {
        ScreenFigure figure;
        for (const FigurePiece& p : c.pieces) figure.Toggle(p);
        EXPECT_EQ(Render(figure, 6, 4), c.shown) << c.why;
        EXPECT_EQ(figure.empty(), c.empty) << c.why;
    }
}

using Clock = OverlayMemory::Clock;

// A 3 x 1 read of screen pixels (10, 5) to (12, 5), placed at (1, 0) of a 4 x 1 buffer.
std::vector<std::uint32_t> Repaired(const OverlayMemory& memory, std::vector<std::uint32_t> read) {
    memory.Repair({read.data(), 4, 1}, {1, 0, 3, 1}, 10, 5);
    return read;
}

TEST(OverlayMemory, ARecentOverlayStillSeenIsReplacedByWhatItHid) {
    OverlayMemory memory;
    const auto t = Clock::time_point{} + std::chrono::hours(1);
    memory.Shown({{10, 5, 0x111111, 0xEEEEEE}, {11, 5, 0x222222, 0xDDDDDD}, {12, 5, 0x333333, 0xCCCCCC}}, t);
    memory.TakenDown(t);
    // Where the screen shows something else by now, that is kept; the buffer's first pixel and
    // pixels outside the read are not the overlay's.
    EXPECT_EQ(Repaired(memory, {0xEEEEEE, 0xEEEEEE, 0xDDDDDD, 0x444444}),
              (std::vector<std::uint32_t>{0xEEEEEE, 0x111111, 0x222222, 0x444444}));
    // Reads of a 24-bit screen may fill the fourth byte.
    EXPECT_EQ(Repaired(memory, {0, 0xFFDDDDDD, 0xFFEEEEEE, 0xFFCCCCCC}),
              (std::vector<std::uint32_t>{0, 0xFFDDDDDD, 0xFFEEEEEE, 0x333333}));
}

TEST(OverlayMemory, AnOverlayLongGoneIsForgotten) {
    OverlayMemory memory;
    const auto t = Clock::time_point{} + std::chrono::hours(1);
    memory.Shown({{11, 5, 0x222222, 0xDDDDDD}}, t);
    memory.TakenDown(t + std::chrono::milliseconds(10));
    EXPECT_FALSE(memory.empty()) << "just taken down";
    memory.TakenDown(t + std::chrono::seconds(3));
    EXPECT_TRUE(memory.empty());
    EXPECT_EQ(Repaired(memory, {0, 0, 0xDDDDDD, 0}), (std::vector<std::uint32_t>{0, 0, 0xDDDDDD, 0}));
}

}  // namespace
