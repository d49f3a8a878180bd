// The capture frame: a dotted rectangle and an optional crosshair, drawn on the screen by
// inverting pixels, so that drawing the same figure again removes it.
#pragma once

#include "platform/Types.h"

constexpr int kCrosshairArm = 32;

// Draws nothing for an empty rectangle: a crosshair drawn there could never be erased, since
// erasing skips empty rectangles.
// `spared` stays untouched: the magnifier's own window, which repaints itself and so would
// turn the next inversion into a mark. The erase must spare the same area.
void DrawFrameOverlay(const CRect& rect, bool crosshair, const CRect& spared = CRect{});
