#include "platform/x11/OverlayMemory.h"

#include <algorithm>
#include <span>

namespace {

// Long enough for a busy compositor's next repaint; the repair checks every pixel against what
// the overlay showed, so keeping an overlay longer only costs time.
constexpr auto kRemembered = std::chrono::seconds(1);
// Every capture checks every pixel of every overlay kept: the compositors tried lag one
// overlay behind at most, so sixteen leave a wide margin without making a drag slow.
constexpr std::size_t kMostOverlays = 16;
// Pixels of a frame come strip by strip, so runs this long have small bounds: a read of a
// strip's worth of screen checks only the runs near it.
constexpr std::size_t kRun = 64;

PixelRect BoundsOf(std::span<const OverlayPixel> pixels) {
    if (pixels.empty()) return {};
    int x0 = pixels[0].x, y0 = pixels[0].y, x1 = x0, y1 = y0;
    for (const OverlayPixel& p : pixels) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

}  // namespace

void OverlayMemory::Shown(std::vector<OverlayPixel> pixels, Clock::time_point now) {
    TakenDown(now);
    Overlay o{std::move(pixels), {}, true, {}};
    for (std::size_t i = 0; i < o.pixels.size(); i += kRun) {
        std::size_t n = std::min(kRun, o.pixels.size() - i);
        o.runs.push_back({BoundsOf(std::span(o.pixels).subspan(i, n)), i, i + n});
    }
    overlays_.push_back(std::move(o));
}

void OverlayMemory::TakenDown(Clock::time_point now) {
    for (Overlay& o : overlays_)
        if (o.up) o.up = false, o.down = now;
    Forget(now);
}

void OverlayMemory::Forget(Clock::time_point now) {
    std::erase_if(overlays_, [&](const Overlay& o) { return !o.up && now - o.down > kRemembered; });
    if (overlays_.size() > kMostOverlays)
        overlays_.erase(overlays_.begin(), overlays_.end() - static_cast<std::ptrdiff_t>(kMostOverlays));
}

void OverlayMemory::Repair(PixelSurface read, PixelRect area, int screenX, int screenY,
                           std::uint32_t significant) const {
    PixelRect onScreen{screenX, screenY, area.width, area.height};
    // Newest last, so where overlays overlap the newest one's original wins.
    for (const Overlay& o : overlays_)
        for (const Run& run : o.runs) {
            if (IsEmpty(Intersection(run.bounds, onScreen))) continue;
            for (const OverlayPixel& p : std::span(o.pixels).subspan(run.begin, run.end - run.begin)) {
                int x = p.x - screenX, y = p.y - screenY;
                if (x < 0 || y < 0 || x >= area.width || y >= area.height) continue;
                x += area.x, y += area.y;
                if (x < 0 || y < 0 || x >= read.width || y >= read.height) continue;
                std::uint32_t& px = read.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(read.width) +
                                                static_cast<std::size_t>(x)];
                if ((px & significant) == p.shown) px = p.original;
            }
        }
}
