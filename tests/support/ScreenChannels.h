// A TrueColor screen's pixel layout, as the tests put colours on it and read them back. Kept
// apart from the program's own conversion so that the model does not share its faults.
#pragma once

#include <cstdint>

namespace testx {

class ScreenChannels {
public:
    ScreenChannels(unsigned long redMask, unsigned long greenMask, unsigned long blueMask, int depth);

    // A 0x00RRGGBB colour as the screen's pixel.
    unsigned long pack(std::uint32_t rgb) const;
    // A colour of 16 bits a channel as the screen's pixel: each channel's top bits.
    unsigned long pack16(std::uint16_t r, std::uint16_t g, std::uint16_t b) const;
    // The screen's pixel as 0x00RRGGBB.
    std::uint32_t unpack(unsigned long pixel) const;
    // Whether the pixel is 0x00RRGGBB already, once its other bits are cleared.
    bool isRgb888() const { return red_.mask == 0xFF0000 && green_.mask == 0xFF00 && blue_.mask == 0xFF; }
    // Every bit of the pixel flipped, as an inverting draw leaves it.
    unsigned long inverted(unsigned long pixel) const { return ~pixel & planes_; }

private:
    struct Channel {
        unsigned long mask;
        int shift;
        int bits;
        explicit Channel(unsigned long m);
        unsigned long pack(unsigned value8) const;
        unsigned long pack16(std::uint16_t value16) const;
        std::uint32_t unpack(unsigned long pixel) const;
    };

    Channel red_, green_, blue_;
    unsigned long planes_;
};

}  // namespace testx
