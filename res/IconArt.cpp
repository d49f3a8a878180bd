// The program's own icon, a magnifying glass, drawn separately for each small size so that
// none is a blurred copy of another; the sizes from 48 up are rendered from icons/orbisk.svg.
#include "res/IconArt.h"

#include "res/ArtCheck.h"

namespace {

// The classic sixteen colours; '.' is left out on purpose and stays transparent.
constexpr PaletteEntry kPalette[] = {
    {'#', 0x000000}, {'r', 0x800000}, {'g', 0x008000}, {'y', 0x808000},
    {'b', 0x000080}, {'m', 0x800080}, {'c', 0x008080}, {'l', 0xC0C0C0},
    {'d', 0x808080}, {'R', 0xFF0000}, {'G', 0x00FF00}, {'Y', 0xFFFF00},
    {'B', 0x0000FF}, {'M', 0xFF00FF}, {'C', 0x00FFFF}, {'w', 0xFFFFFF},
};

// The lens takes the top left 24 by 24 pixels and the handle runs from it to the lower right, with
// the last row and column left empty. Light falls from the upper left: the rim goes from 'w' and
// 'l' to 'd', and the glass darkens to 'c' at its lower right.
constexpr const char* const kLarge[] = {
    ".........######.................",
    ".......##llllll##...............",
    ".....##wlllllllll##.............",
    "....#wwlll####lllll#............",
    "...#wwl###CCCC###lll#...........",
    "..#wwl#CCCCCCCCCC#lll#..........",
    "..#wl#CCCCwwCCCCCC#ll#..........",
    ".#wl#CCCwwCCCCCCCCC#ld#.........",
    ".#ll#CCwwCCCCCCCCCC#dd#.........",
    "#lll#CwwCCCCCCCCCCC#ddd#........",
    "#ll#CCwCCCCCCCCCCCCC#dd#........",
    "#ll#CCwCCCCCCCCCCCCC#dd#........",
    "#ll#CCCCCCCCCCCCCCCC#dd#........",
    "#ll#CCCCCCCCCCCCCCCC#dd#........",
    "#lll#CCCCCCCCCCCCCc#ddd#........",
    ".#ll#CCCCCCCCCCCCCc#dd#.........",
    ".#ll#CCCCCCCCCCCCcc#dd#.........",
    "..#ll#CCCCCCCCCCcc#dd#..........",
    "..#lll#CCCCCCCccc#ddd##.........",
    "...#lll###cccc###ddd#ll#........",
    "....#llldd####ddddd#dlll#.......",
    ".....##dddddddddd##dddllR#......",
    ".......##dddddd##.#ddddRRR#.....",
    ".........######....#ddrrRRR#....",
    "....................#rrrrRRR#...",
    ".....................#rrrrRRR#..",
    "......................#rrrrRRR#.",
    ".......................#rrrrRR#.",
    "........................#rrrrR#.",
    ".........................#rrr#..",
    "..........................###...",
    "................................",
};

// The rim keeps its two pixels between black outlines, where shrinking kLarge by 24/32 would leave
// one and a half. The glass is 10 pixels wide instead, and the handle runs right to the edge.
constexpr const char* const k24[] = {
    "......######............",
    "....##wlllll##..........",
    "...#wwwlllllll#.........",
    "..#wwll####llld#........",
    ".#wwl##CCCC##ddd#.......",
    ".#wl#CCwCCCCC#dd#.......",
    "#wwl#CwCCCCCC#ddd#......",
    "#ll#CwCCCCCCCC#dd#......",
    "#ll#CCCCCCCCCC#dd#......",
    "#ll#CCCCCCCCCC#dd#......",
    "#ll#CCCCCCCCCc#dd#......",
    "#lll#CCCCCCCc#ddd#......",
    ".#ll#CCCCCccc#dd#.......",
    ".#lld##CCCC##ddd#.......",
    "..#dddd####dddd#l#......",
    "...#dddddddddd#dlR#.....",
    "....##dddddd##llrRR#....",
    "......######..#rrrRR#...",
    "...............#rrrRR#..",
    "................#rrrRR#.",
    ".................#rrrRR#",
    "..................#rrr##",
    "...................#r##.",
    "....................##..",
};

// Same rim and handle widths as k24; the two pixels lost come out of the glass, now 8 wide in a
// lens of 16.
constexpr const char* const k22[] = {
    ".....######...........",
    "....##lllll##.........",
    "..##wwlllllll#........",
    "..#wll####llld#.......",
    ".#wll#CCCC##dd##......",
    ".#wl#CwCCCC##dd#......",
    "#ll#CwCCCCCC#dd#......",
    "#ll#wCCCCCCC#dd#......",
    "#ll#CCCCCCCC#dd#......",
    "#ll#CCCCCCCc#dd#......",
    "#lll#CCCCCcc#dd#......",
    ".#ll##CCCcc#ddd#......",
    ".#lld######ddd##......",
    "..#dddddddddd##l#.....",
    "...##ddddddd##lRR#....",
    "....#########lrrRR#...",
    ".............#rrrRR#..",
    "..............#rrrRR#.",
    "...............#rrrRR#",
    "................#rrr##",
    ".................#r##.",
    "..................##..",
};

// The inner black outline is dropped and the rim is one pixel wide. That leaves 12 - 2 * 2 = 8
// pixels of glass in a lens of 12; with the outline it would be 6.
constexpr const char* const kSmall[] = {
    "....####........",
    "..##wlll##......",
    ".#wlCCCCll#.....",
    ".#lCwwCCCl#.....",
    "#lCwCCCCCCd#....",
    "#lCwCCCCCCd#....",
    "#lCCCCCCCCd#....",
    "#lCCCCCCCcd#....",
    ".#lCCCCCcd#.....",
    ".#lCCCcccd##....",
    "..##dddd##dl#...",
    "....####.#rrR#..",
    "..........#rrR#.",
    "...........#rrR#",
    "............#rr#",
    ".............##.",
};

// Each assertion stops the build if a drawing has a wrong row count, a row of the wrong length or
// an unknown key. The sizes are written again in kImages, which is not compared with them, so
// change both together.
static_assert(ArtIsWellFormed(kLarge, 32, 32, kPalette));
static_assert(ArtIsWellFormed(k24, 24, 24, kPalette));
static_assert(ArtIsWellFormed(k22, 22, 22, kPalette));
static_assert(ArtIsWellFormed(kSmall, 16, 16, kPalette));

// All four share kPalette, so a changed colour reaches every drawing.
constexpr PixelArt kImages[] = {
    {32, 32, kLarge, kPalette},
    {24, 24, k24, kPalette},
    {22, 22, k22, kPalette},
    {16, 16, kSmall, kPalette},
};

}  // namespace

// Declared outside the unnamed namespace so that it can name an array defined in another source
// file. A const array is local to its file by default, so the definition must be extern as well,
// and hold 4 images.
extern const EncodedImage kMainIconLarge[4];  // generated from res/icons
const IconResource kMainIcon{128, kImages, kMainIconLarge};
