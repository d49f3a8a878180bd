// Paints a window's client area from a capture: unscaled at factor 1, otherwise the zoom source
// enlarged by repeating pixels, with grid lines from factor 4 on.
#pragma once

#include "platform/Wnd.h"

struct ZoomOptions {
    int factor = 1;
    bool centre = true;
    bool grid = false;
};

constexpr int kGridMinFactor = 4;

void PaintZoomImage(CWnd& window, HBITMAP capture, const ZoomOptions& options);
