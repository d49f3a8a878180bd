// The pointing hand shown over links; monochrome so it reads on any background.
#include "res/CursorArt.h"

#include "res/ArtCheck.h"

namespace {

// Only '#' and 'o' are colours. '.' has no entry because ArtIsWellFormed lets it through as the
// empty background.
constexpr PaletteEntry kPalette[] = {
    {'#', 0x000000},
    {'o', 0xFFFFFF},
};

// The hand fills the left 21 columns and the top 29 rows; the rest pads it to 32 by 32. Keep the
// top row to its single '#': AboutBoxTest knows the hand by that one opaque pixel.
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

// The hot spot is given as x, then y, while the assertion above indexes row first, so (5, 0) is
// kHand[0][5]. If the fingertip moves, change both. The 137 is IDC_LINK_HAND in res/resource.h,
// written out here.
const CursorResource kLinkHandCursor{137, PixelArt{32, 32, kHand, kPalette}, 5, 0};
