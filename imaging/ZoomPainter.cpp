/*
 * Composes the enlarged picture and its grid in an off-screen bitmap, then copies it to the window
 * in one step, so no half-drawn stage shows. At factor 1 the capture goes to the window directly.
 * Scope guards release each surface and bitmap on the way out.
 */
#include "imaging/ZoomPainter.h"

#include "imaging/CaptureGeometry.h"
#include "platform/ScopeGuard.h"

namespace {

void DrawGrid(HDC dc, int w, int h, int m) {
    geometry::GridLines lines = geometry::GridPositions(w, h, m);
    for (int x : lines.xs) {
        MoveToEx(dc, x, 0, nullptr);
        // LineTo leaves out its end point, so the line covers rows 0 to h - 1.
        LineTo(dc, x, h);
    }
    for (int y : lines.ys) {
        MoveToEx(dc, 0, y, nullptr);
        LineTo(dc, w, y);
    }
}

}  // namespace

void PaintZoomImage(CWnd& window, HBITMAP capture, const ZoomOptions& options) {
    CRect client;
    window.GetClientRect(&client);
    int w = client.Width(), h = client.Height(), m = options.factor;
    if (!capture) return;
    // Released in reverse: the selections first, so that the bitmap is free to go.
    HDC windowDc = window.GetDC();
    ScopeGuard releaseWindowDc([&] { window.ReleaseDC(windowDc); });
    HDC captureDc = CreateCompatibleDC(windowDc);
    ScopeGuard deleteCaptureDc([&] { DeleteDC(captureDc); });
    HDC zoomDc = CreateCompatibleDC(windowDc);
    ScopeGuard deleteZoomDc([&] { DeleteDC(zoomDc); });
    HBITMAP zoom = CreateCompatibleBitmap(windowDc, w, h);
    ScopeGuard deleteZoom([&] { DeleteObject(zoom); });
    HGDIOBJ oldCapture = SelectObject(captureDc, capture);
    ScopeGuard restoreCapture([&] { SelectObject(captureDc, oldCapture); });
    HGDIOBJ oldZoom = SelectObject(zoomDc, zoom);
    ScopeGuard restoreZoom([&] { SelectObject(zoomDc, oldZoom); });
    if (m == 1) {
        BitBlt(windowDc, 0, 0, w, h, captureDc, 0, 0, SRCCOPY);
    } else {
        geometry::Area src = geometry::ZoomSource(w, h, m, options.centre);
        // At factor 4 a client 100 pixels wide takes 25 source columns and repeats each four
        // times.
        StretchBlt(zoomDc, 0, 0, w, h, captureDc, src.x, src.y, src.width, src.height, SRCCOPY);
        // The lines go on the enlarged copy, so the capture itself, which the clipboard command
        // hands out, carries no grid.
        if (options.grid && m >= kGridMinFactor) DrawGrid(zoomDc, w, h, m);
        BitBlt(windowDc, 0, 0, w, h, zoomDc, 0, 0, SRCCOPY);
    }
}
