// Pixels shown above every window, by override-redirect windows shaped to exactly those
// pixels. They take no input, are never focused and appear in no taskbar or pager. For
// drawings that the root window cannot show: under a compositing manager, whose picture of the
// screen covers the root's own pixels, or where the root is not shown at all.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/PixelOps.h"

// A rectangle of the screen: the colour of each pixel as the bitmaps hold it (0x00RRGGBB, the
// low bits of wider channels in the top byte), row by row, and which of them are shown.
struct OverlayPatch {
    PixelRect bounds{};
    std::vector<std::uint8_t> shown;
    std::vector<std::uint32_t> colours;
};

class OverlayWindows {
public:
    OverlayWindows();
    ~OverlayWindows();
    OverlayWindows(const OverlayWindows&) = delete;
    OverlayWindows& operator=(const OverlayWindows&) = delete;

    // False when the server cannot make windows without input (SHAPE before 1.1), or the
    // screen's pixels are not ones the layer reads and paints.
    static bool Available();
    // Replaces whatever was shown, one window a patch.
    void Show(const std::vector<OverlayPatch>& patches);
    void Hide();

private:
    struct Canvas;
    struct Shaped;
    std::unique_ptr<Canvas> canvas_;  // made with the first windows
    std::vector<std::unique_ptr<Shaped>> windows_;
};
