// The pointing hand shown over links; monochrome so it reads on any background.
#include "res/CursorArt.h"

#include <cstddef>
#include <string>

namespace {

constexpr PaletteEntry kPalette[] = {
    {'#', 0x000000},
    {'o', 0xFFFFFF},
};

// A row of the wrong length or a mistyped colour key is caught here rather than on screen.
template <std::size_t Height, std::size_t Colours>
constexpr bool ArtIsWellFormed(const char* const (&rows)[Height], int width, int height,
                               const PaletteEntry (&palette)[Colours]) {
    if (static_cast<int>(Height) != height) return false;
    for (const char* row : rows) {
        if (std::char_traits<char>::length(row) != static_cast<std::size_t>(width)) return false;
        for (const char* p = row; *p != '\0'; ++p) {
            if (*p == '.') continue;
            bool known = false;
            for (const PaletteEntry& entry : palette) known = known || entry.key == *p;
            if (!known) return false;
        }
    }
    return true;
}

constexpr const char* const kHand[] = {
    ".....#..........................",
    "....#o#.........................",
    "...#ooo#........................",
    "...#ooo#........................",
    "...#ooo#........................",
    "...#ooo#........................",
    "...#ooo#........................",
    "...#ooo####.....................",
    "...#ooo#ooo####.................",
    "...#ooo#ooo#ooo##...............",
    "...#ooo#ooo#ooo#o#..............",
    "...#ooo#ooo#ooo#oo#.............",
    ".###ooo#ooo#ooo#oo#.............",
    "#ooo#oooooooooooooo#............",
    "#oooo#ooooooooooooo#............",
    "#ooooo#oooooooooooo#............",
    ".#ooooooooooooooooo#............",
    "..#oooooooooooooooo#............",
    "...#ooooooooooooooo#............",
    "....#oooooooooooooo#............",
    ".....#ooooooooooooo#............",
    "......#oooooooooooo#............",
    ".......#ooooooooooo#............",
    ".......#ooooooooooo#............",
    "......###############...........",
    "......#ooooooooooooo#...........",
    "......#ooooooooooooo#...........",
    "......#ooooooooooooo#...........",
    "......###############...........",
    "................................",
    "................................",
    "................................",
};

static_assert(ArtIsWellFormed(kHand, 32, 32, kPalette));
// The hot spot must sit on the fingertip, the topmost pixel of the picture.
static_assert(kHand[0][5] == '#');

}  // namespace

const CursorResource kLinkHandCursor{137, PixelArt{32, 32, kHand, kPalette}, 5, 0};
