#include "tests/support/ScreenChannels.h"

#include <bit>

namespace testx {

ScreenChannels::Channel::Channel(unsigned long m)
    : mask(m), shift(std::countr_zero(m)), bits(std::popcount(m)) {}

// Wider channels get the colour in their top bits and zeros below, a screen pixel that no
// widening of an 8-bit colour gives: only a program that keeps the low bits paints it back.
unsigned long ScreenChannels::Channel::pack(unsigned value8) const {
    unsigned long v = bits >= 8 ? static_cast<unsigned long>(value8) << (bits - 8) : value8 >> (8 - bits);
    return (v << shift) & mask;
}

unsigned long ScreenChannels::Channel::pack16(std::uint16_t value16) const {
    return (static_cast<unsigned long>(value16) >> (16 - bits) << shift) & mask;
}

std::uint32_t ScreenChannels::Channel::unpack(unsigned long pixel) const {
    unsigned long v = (pixel & mask) >> shift;
    if (bits >= 8)
        return static_cast<std::uint32_t>(v >> (bits - 8));
    unsigned long max = (1ul << bits) - 1;
    return static_cast<std::uint32_t>(v * 255 / max);
}

ScreenChannels::ScreenChannels(unsigned long redMask, unsigned long greenMask, unsigned long blueMask, int depth)
    : red_(redMask), green_(greenMask), blue_(blueMask),
      planes_(depth >= 64 ? ~0ul : (1ul << depth) - 1) {}

unsigned long ScreenChannels::pack(std::uint32_t rgb) const {
    return red_.pack((rgb >> 16) & 0xFF) | green_.pack((rgb >> 8) & 0xFF) | blue_.pack(rgb & 0xFF);
}

unsigned long ScreenChannels::pack16(std::uint16_t r, std::uint16_t g, std::uint16_t b) const {
    return red_.pack16(r) | green_.pack16(g) | blue_.pack16(b);
}

std::uint32_t ScreenChannels::unpack(unsigned long pixel) const {
    return red_.unpack(pixel) << 16 | green_.unpack(pixel) << 8 | blue_.unpack(pixel);
}

}  // namespace testx
