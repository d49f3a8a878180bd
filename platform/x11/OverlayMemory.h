// What the overlay windows hid, kept for a while after they go: a compositing manager repaints
// the screen in its own time, so a screen read just after the overlay went down may still see
// it. Free of any window system.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/PixelOps.h"

struct OverlayPixel {
    int x = 0, y = 0;            // screen coordinates
    std::uint32_t original = 0;  // what the screen shows there without the overlay
    std::uint32_t shown = 0;     // what the overlay shows
};

class OverlayMemory {
public:
    using Clock = std::chrono::steady_clock;

    // An overlay goes up; the one before it, if any, is taken down at the same moment.
    void Shown(std::vector<OverlayPixel> pixels, Clock::time_point now);
    void TakenDown(Clock::time_point now);
    // Puts the originals back where a screen read shows exactly what an overlay showed; other
    // pixels are what the screen has now. Pixel (area.x, area.y) of `read` is screen pixel
    // (screenX, screenY).
    // Only the bits in `significant` are compared: reads of a 24-bit screen may fill the
    // fourth byte of each pixel, and on screens of 10-bit channels it holds their low bits,
    // which an overlay cannot show exactly.
    void Repair(PixelSurface read, PixelRect area, int screenX, int screenY,
                std::uint32_t significant = 0x00FFFFFFu) const;
    bool empty() const { return overlays_.empty(); }

private:
    struct Run {
        PixelRect bounds{};
        std::size_t begin = 0, end = 0;  // in pixels
    };
    struct Overlay {
        std::vector<OverlayPixel> pixels;
        std::vector<Run> runs;
        bool up = true;
        Clock::time_point down{};
    };
    void Forget(Clock::time_point now);

    std::vector<Overlay> overlays_;  // oldest first
};
