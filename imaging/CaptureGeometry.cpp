/*
 * Works out the capture rectangle, the part of it to enlarge and the grid lines, without touching
 * the screen.
 */
#include "imaging/CaptureGeometry.h"

namespace geometry {

Rect CaptureRect(Point focus, int w, int h, int screenW, int screenH) {
    int x = focus.x - w / 2;
    if (x < 0) x = 0;
    if (x + w > screenW) x = screenW - w;
    int y = focus.y - h / 2;
    if (y < 0) y = 0;
    if (y + h > screenH) y = screenH - h;
    return {x, y, x + w, y + h};
}

Point FrameCentre(const Rect& r) { return {r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2}; }

// m must not be 0. A 100 x 80 capture at factor 3, centred, gives 33 x 26 at (34, 27).
Area ZoomSource(int w, int h, int m, bool centre) {
    int sw = w / m, sh = h / m;
    if (!centre) return {0, 0, sw, sh};
    return {w / 2 - sw / 2, h / 2 - sh / 2, sw, sh};
}

GridLines GridPositions(int w, int h, int m) {
    GridLines lines;
    if (m <= 0) return lines;
    for (int x = 0; x < w; x += m) lines.xs.push_back(x);
    for (int y = 0; y < h; y += m) lines.ys.push_back(y);
    return lines;
}

}  // namespace geometry
