// Conversion between the bitmaps' 0x00RRGGBB pixels and a TrueColor or DirectColor screen's
// own pixels, given by its channel masks (5-5-5, 5-6-5, 8-8-8, 10-10-10, any order).
// A screen pixel read and written back comes out as it was: narrow channels widen by
// repeating their top bits, which narrowing drops again; channels of 9 or 10 bits keep their
// low bits in the top byte the bitmaps' colours leave unused, marked so that a colour with a
// plain top byte widens by repeating its bits instead.
#pragma once

#include <cstdint>

class PixelFormat {
public:
    PixelFormat(std::uint32_t redMask, std::uint32_t greenMask, std::uint32_t blueMask);

    // False for masks the conversion cannot serve: empty, overlapping or not contiguous.
    bool Valid() const { return m_valid; }
    // The screen's pixels are the bitmaps' own: nothing to convert.
    bool Identity() const { return m_identity; }
    std::uint32_t ToRgb(std::uint32_t native) const;
    std::uint32_t ToNative(std::uint32_t rgb) const;
    // The screen's channels are wider than a bitmap colour's bytes: only the low bits the
    // bitmaps carry make a picture of it exact.
    bool Deep() const { return m_keepsLowBits; }
    // A bitmap pixel as the screen shows it, 16 bits a channel, each widened by repeating its bits.
    struct Rgb16 {
        std::uint16_t r = 0, g = 0, b = 0;
    };
    Rgb16 ToRgb16(std::uint32_t rgb) const;

private:
    struct Channel {
        int shift = 0;
        int bits = 0;
        int Extra() const { return bits > 8 ? bits - 8 : 0; }
        std::uint32_t Widen(std::uint32_t value8) const;
        std::uint32_t Narrow(std::uint32_t native) const;
        std::uint32_t Low(std::uint32_t native) const;
        std::uint16_t Widen16(std::uint32_t native) const;
    };
    static Channel ChannelOf(std::uint32_t mask, bool* ok);

    Channel m_red, m_green, m_blue;
    bool m_valid = false;
    bool m_identity = false;
    bool m_keepsLowBits = false;  // every extra bit fits in the top byte beside the mark
};
