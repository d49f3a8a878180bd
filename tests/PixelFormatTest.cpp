#include <gtest/gtest.h>

#include <cstdint>

#include "platform/PixelFormat.h"

namespace {

struct Masks {
    const char* name;
    std::uint32_t red, green, blue;
};

const Masks kFormats[] = {
    {"5-5-5", 0x7C00, 0x03E0, 0x001F},
    {"5-6-5", 0xF800, 0x07E0, 0x001F},
    {"5-6-5 blue first", 0x001F, 0x07E0, 0xF800},
    {"8-8-8", 0xFF0000, 0x00FF00, 0x0000FF},
    {"8-8-8 blue first", 0x0000FF, 0x00FF00, 0xFF0000},
    {"10-10-10", 0x3FF00000, 0x000FFC00, 0x000003FF},
};

// Whatever a screen of 16 bits or less shows, read and painted back, is the same pixel.
TEST(PixelFormat, EveryNarrowScreenPixelSurvivesTheRoundTrip) {
    for (const Masks& m : kFormats) {
        PixelFormat f(m.red, m.green, m.blue);
        ASSERT_TRUE(f.Valid()) << m.name;
        std::uint32_t all = m.red | m.green | m.blue;
        if (all > 0xFFFF) continue;
        for (std::uint32_t p = 0; p <= all; ++p) {
            if ((p & ~all) != 0) continue;
            ASSERT_EQ(f.ToNative(f.ToRgb(p)), p) << m.name << " pixel " << p;
        }
    }
}

// A 30-bit screen's pixels come back whole too, low bits and all, each channel at every value
// beside the others at a few.
TEST(PixelFormat, EveryThirtyBitScreenPixelSurvivesTheRoundTrip) {
    const Masks& m = kFormats[5];
    PixelFormat f(m.red, m.green, m.blue);
    for (std::uint32_t v = 0; v < 1024; ++v)
        for (std::uint32_t other : {0u, 1u, 2u, 3u, 0x155u, 0x3FEu, 0x3FFu}) {
            for (std::uint32_t p : {v << 20 | other << 10 | other, other << 20 | v << 10 | other, other << 20 | other << 10 | v})
                ASSERT_EQ(f.ToNative(f.ToRgb(p)), p) << "pixel " << p;
        }
}

// Every 8-bit colour comes back from the screen as it went, where the screen's channels hold
// 8 bits or more.
TEST(PixelFormat, WideScreensKeepEveryColour) {
    for (const Masks& m : kFormats) {
        PixelFormat f(m.red, m.green, m.blue);
        if (m.red != 0xFF && m.red != 0xFF0000 && m.red != 0x3FF00000) continue;
        for (std::uint32_t c = 0; c < 256; ++c) {
            std::uint32_t rgb = c << 16 | (255 - c) << 8 | (c * 7 & 0xFF);
            ASSERT_EQ(f.ToRgb(f.ToNative(rgb)) & 0xFFFFFF, rgb) << m.name << " colour " << rgb;
        }
    }
}

TEST(PixelFormat, ChannelsLandUnderTheirMasks) {
    struct Case {
        const char* why;
        Masks m;
        std::uint32_t rgb, native;
    };
    const Case cases[] = {
        // Full channels fill their masks, so white is white on every screen.
        {"white at 5-6-5", kFormats[1], 0xFFFFFF, 0xFFFF},
        {"white at 10-10-10", kFormats[5], 0xFFFFFF, 0x3FFFFFFF},
        // Narrowing keeps the top bits; reading back repeats them below.
        {"red at 5-6-5", kFormats[1], 0x840000, 0x8000},
        {"green's top bit at 5-5-5", kFormats[0], 0x008400, 0x0200},
        // Widening a plain colour repeats the top bits below, so 0x80 is not 0x200 at 10 bits.
        {"blue 0x80 at 10-10-10", kFormats[5], 0x000080, 0x202},
        {"blue first", kFormats[4], 0x0000FF, 0xFF0000},
        {"8-8-8 is the bitmaps' own", kFormats[3], 0x123456, 0x123456},
    };
    for (const Case& c : cases) {
        PixelFormat f(c.m.red, c.m.green, c.m.blue);
        EXPECT_EQ(f.ToNative(c.rgb), c.native) << c.why;
        EXPECT_EQ(f.ToRgb(c.native) & 0xFFFFFF, c.rgb) << c.why;
    }
    // What the low bits held is lost on a narrow screen, and only there.
    EXPECT_EQ(PixelFormat(0xF800, 0x07E0, 0x001F).ToNative(0x870000), 0x8000u);
    // A colour with an opaque alpha byte is a plain colour, not one carrying low bits.
    EXPECT_EQ(PixelFormat(0x3FF00000, 0x000FFC00, 0x000003FF).ToNative(0xFF000000), 0u);
}

// A picture at 16 bits a channel keeps what a 30-bit screen shows, where the bitmaps' bytes hold
// only the top 8 bits; a full channel is full (0x3FF is 0xFFFF, not 0xFFC0).
TEST(PixelFormat, SixteenBitChannelsAreTheScreensOwnWidened) {
    struct Case {
        const char* why;
        Masks m;
        std::uint32_t native;
        PixelFormat::Rgb16 expected;
    };
    const Case cases[] = {
        {"low bits of every channel at 10-10-10", kFormats[5], 0x201 << 20 | 0x002 << 10 | 0x3FF,
         {0x8060, 0x0080, 0xFFFF}},
        {"8-8-8 repeats each byte", kFormats[3], 0x12FF00, {0x1212, 0xFFFF, 0x0000}},
        {"5-6-5 repeats its few bits", kFormats[1], 0x8000 | 0x07E0, {0x8421, 0xFFFF, 0x0000}},
    };
    for (const Case& c : cases) {
        PixelFormat f(c.m.red, c.m.green, c.m.blue);
        PixelFormat::Rgb16 got = f.ToRgb16(f.ToRgb(c.native));
        EXPECT_EQ(got.r, c.expected.r) << c.why;
        EXPECT_EQ(got.g, c.expected.g) << c.why;
        EXPECT_EQ(got.b, c.expected.b) << c.why;
    }
    EXPECT_TRUE(PixelFormat(kFormats[5].red, kFormats[5].green, kFormats[5].blue).Deep());
    EXPECT_FALSE(PixelFormat(kFormats[3].red, kFormats[3].green, kFormats[3].blue).Deep());
}

TEST(PixelFormat, MasksThatAreNoChannelsAreRefused) {
    const Masks bad[] = {
        {"a gap in red", 0xF0F000, 0x00FF00, 0x0000FF},
        {"overlapping", 0xFF0000, 0x01FF00, 0x0000FF},
        {"no blue", 0xFF0000, 0x00FF00, 0},
    };
    for (const Masks& m : bad) EXPECT_FALSE(PixelFormat(m.red, m.green, m.blue).Valid()) << m.name;
}

}  // namespace
