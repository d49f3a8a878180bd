// The capture frame: a dotted rectangle and an optional crosshair, drawn on the screen by
// inverting pixels, so that drawing the same figure again removes it.
#pragma once

#include "platform/Types.h"

constexpr int kCrosshairArm = 32;

// Draws nothing for an empty rectangle: a crosshair drawn there could never be erased, since
// erasing skips empty rectangles.
void DrawFrameOverlay(const CRect& rect, bool crosshair);
