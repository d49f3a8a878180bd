#include "platform/PixelFormat.h"

#include <bit>

namespace {

// The top byte of a bitmap pixel that carries low bits: 10 in its two highest bits (neither the
// 0x00 of the bitmaps' colours nor an opaque alpha's 0xFF), the bits below it.
constexpr std::uint32_t kMarkMask = 0xC0000000u;
constexpr std::uint32_t kMark = 0x80000000u;
constexpr int kLowShift = 24;
constexpr int kLowRoom = 6;

}  // namespace

PixelFormat::PixelFormat(std::uint32_t redMask, std::uint32_t greenMask, std::uint32_t blueMask) {
    bool ok = (redMask & greenMask) == 0 && (redMask & blueMask) == 0 && (greenMask & blueMask) == 0;
    m_red = ChannelOf(redMask, &ok);
    m_green = ChannelOf(greenMask, &ok);
    m_blue = ChannelOf(blueMask, &ok);
    m_valid = ok;
    m_identity = ok && redMask == 0xFF0000 && greenMask == 0xFF00 && blueMask == 0xFF;
    int extra = m_red.Extra() + m_green.Extra() + m_blue.Extra();
    bool wide = m_red.bits >= 8 && m_green.bits >= 8 && m_blue.bits >= 8;
    m_keepsLowBits = ok && wide && extra > 0 && extra <= kLowRoom;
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

// The bits below the top 8 of a wide channel.
std::uint32_t PixelFormat::Channel::Low(std::uint32_t native) const {
    return (native >> shift) & ((std::uint32_t{1} << Extra()) - 1);
}

std::uint16_t PixelFormat::Channel::Widen16(std::uint32_t native) const {
    std::uint32_t v = (native >> shift) & ((std::uint32_t{1} << bits) - 1), out = 0;
    int filled = 0;
    while (filled < 16) {
        out = (out << bits) | v;
        filled += bits;
    }
    return static_cast<std::uint16_t>(out >> (filled - 16));
}

PixelFormat::Rgb16 PixelFormat::ToRgb16(std::uint32_t rgb) const {
    std::uint32_t native = ToNative(rgb);
    return {m_red.Widen16(native), m_green.Widen16(native), m_blue.Widen16(native)};
}

std::uint32_t PixelFormat::ToRgb(std::uint32_t native) const {
    if (m_identity) return native & 0xFFFFFF;
    std::uint32_t rgb = m_red.Narrow(native) << 16 | m_green.Narrow(native) << 8 | m_blue.Narrow(native);
    if (!m_keepsLowBits) return rgb;
    std::uint32_t low = m_red.Low(native);
    low = low << m_green.Extra() | m_green.Low(native);
    low = low << m_blue.Extra() | m_blue.Low(native);
    return kMark | low << kLowShift | rgb;
}

std::uint32_t PixelFormat::ToNative(std::uint32_t rgb) const {
    if (m_identity) return rgb & 0xFFFFFF;
    std::uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    if (!m_keepsLowBits || (rgb & kMarkMask) != kMark)
        return m_red.Widen(r) | m_green.Widen(g) | m_blue.Widen(b);
    std::uint32_t low = rgb >> kLowShift;
    auto put = [&low](const Channel& c, std::uint32_t value8) {
        std::uint32_t bits = c.Extra() ? (value8 << c.Extra() | (low & ((1u << c.Extra()) - 1))) : value8;
        low >>= c.Extra();
        return bits << c.shift;
    };
    // Taken from the bottom up: blue's low bits are the lowest.
    std::uint32_t native = put(m_blue, b);
    native |= put(m_green, g);
    native |= put(m_red, r);
    return native;
}
