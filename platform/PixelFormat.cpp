#include "platform/PixelFormat.h"

#include <bit>

PixelFormat::PixelFormat(std::uint32_t redMask, std::uint32_t greenMask, std::uint32_t blueMask) {
    bool ok = (redMask & greenMask) == 0 && (redMask & blueMask) == 0 && (greenMask & blueMask) == 0;
    m_red = ChannelOf(redMask, &ok);
    m_green = ChannelOf(greenMask, &ok);
    m_blue = ChannelOf(blueMask, &ok);
    m_valid = ok;
    m_identity = ok && redMask == 0xFF0000 && greenMask == 0xFF00 && blueMask == 0xFF;
}

PixelFormat::Channel PixelFormat::ChannelOf(std::uint32_t mask, bool* ok) {
    Channel c;
    c.shift = std::countr_zero(mask);
    c.bits = std::popcount(mask);
    // One run of set bits, of a width the 8-bit channels can stand for.
    if (mask == 0 || c.bits > 16 || (mask >> c.shift) != (std::uint32_t{1} << c.bits) - 1) *ok = false;
    return c;
}

// 8 bits onto `bits`: the top bits, and below them the top bits again until the width is full.
std::uint32_t PixelFormat::Channel::Widen(std::uint32_t value8) const {
    if (bits <= 8) return (value8 >> (8 - bits)) << shift;
    std::uint32_t v = 0;
    int filled = 0;
    while (filled < bits) {
        int take = bits - filled < 8 ? bits - filled : 8;
        v = (v << take) | (value8 >> (8 - take));
        filled += take;
    }
    return v << shift;
}

// `bits` onto 8: the top 8 bits, or a narrow value's bits repeated until 8 are full.
std::uint32_t PixelFormat::Channel::Narrow(std::uint32_t native) const {
    std::uint32_t v = (native >> shift) & ((std::uint32_t{1} << bits) - 1);
    if (bits >= 8) return v >> (bits - 8);
    std::uint32_t out = 0;
    int filled = 0;
    while (filled < 8) {
        out = (out << bits) | v;
        filled += bits;
    }
    return out >> (filled - 8);
}

std::uint32_t PixelFormat::ToRgb(std::uint32_t native) const {
    if (m_identity) return native & 0xFFFFFF;
    return m_red.Narrow(native) << 16 | m_green.Narrow(native) << 8 | m_blue.Narrow(native);
}

std::uint32_t PixelFormat::ToNative(std::uint32_t rgb) const {
    if (m_identity) return rgb & 0xFFFFFF;
    return m_red.Widen((rgb >> 16) & 0xFF) | m_green.Widen((rgb >> 8) & 0xFF) | m_blue.Widen(rgb & 0xFF);
}
