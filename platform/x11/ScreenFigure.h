// What the display surfaces have drawn by inversion and not yet drawn again: the pieces of the
// figure on the screen, and the pixels they leave inverted. Free of any window system, so the
// parity rules can be checked on small figures.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/PixelOps.h"

// One filled rectangle of an inverting drawing. Dotted pieces cover only the pixels of the
// screen's checkerboard with x + y even; `spared` is left out, as the surface's clip does.
struct FigurePiece {
    PixelRect area{};
    bool dotted = false;
    PixelRect spared{};
    friend bool operator==(const FigurePiece& a, const FigurePiece& b);
};

// The pixels of one piece that are shown inverted: a mask over `bounds`, row by row.
struct FigurePatch {
    PixelRect bounds{};
    std::vector<std::uint8_t> shown;
    bool at(int x, int y) const { return shown[static_cast<std::size_t>((y - bounds.y) * bounds.width + (x - bounds.x))] != 0; }
};

class ScreenFigure {
public:
    bool empty() const { return pieces_.empty(); }
    const std::vector<FigurePiece>& pieces() const { return pieces_; }
    bool Has(const FigurePiece& piece) const;
    // Drawing a piece that is already there inverts its pixels back: the two cancel out.
    void Toggle(const FigurePiece& piece);
    // The pixels inverted an odd number of times within the screen (0, 0, width, height),
    // each in the patch of the first piece that covers it; patches that show nothing are left out.
    std::vector<FigurePatch> Patches(int screenWidth, int screenHeight) const;

private:
    std::vector<FigurePiece> pieces_;
};
