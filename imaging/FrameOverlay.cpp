#include "imaging/FrameOverlay.h"

#include "imaging/CaptureGeometry.h"
#include "platform/Gdi.h"
#include "platform/ScopeGuard.h"

void DrawFrameOverlay(const CRect& rect, bool crosshair, const CRect& spared) {
    if (rect.IsRectEmpty()) return;
    HDC display = CreateDC("DISPLAY");
    ScopeGuard deleteDisplay([&] { DeleteDC(display); });
    if (!spared.IsRectEmpty()) ExcludeClipRect(display, spared.left, spared.top, spared.right, spared.bottom);
    DrawFocusRect(display, &rect);
    if (crosshair) {
        geometry::Point c = geometry::FrameCentre({rect.left, rect.top, rect.right, rect.bottom});
        int previous = SetROP2(display, R2_NOT);
        ScopeGuard restoreRop([&] { SetROP2(display, previous); });
        // The end points are left out, so each arm covers 32 pixels and the centre is inverted
        // twice, keeping its colour.
        MoveToEx(display, c.x, c.y - kCrosshairArm, nullptr);
        LineTo(display, c.x, c.y + kCrosshairArm);
        MoveToEx(display, c.x - kCrosshairArm, c.y, nullptr);
        LineTo(display, c.x + kCrosshairArm, c.y);
    }
}
