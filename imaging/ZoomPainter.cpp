#include "imaging/ZoomPainter.h"

#include "imaging/CaptureGeometry.h"

namespace {

void DrawGrid(HDC dc, int w, int h, int m) {
    geometry::GridLines lines = geometry::GridPositions(w, h, m);
    for (int x : lines.xs) {
        MoveToEx(dc, x, 0, nullptr);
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
    HDC windowDc = window.GetDC();
    HDC captureDc = CreateCompatibleDC(windowDc);
    HDC zoomDc = CreateCompatibleDC(windowDc);
    HBITMAP zoom = CreateCompatibleBitmap(windowDc, w, h);
    HGDIOBJ oldCapture = SelectObject(captureDc, capture);
    HGDIOBJ oldZoom = SelectObject(zoomDc, zoom);
    if (m == 1) {
        BitBlt(windowDc, 0, 0, w, h, captureDc, 0, 0, SRCCOPY);
    } else {
        geometry::Area src = geometry::ZoomSource(w, h, m, options.centre);
        StretchBlt(zoomDc, 0, 0, w, h, captureDc, src.x, src.y, src.width, src.height, SRCCOPY);
        if (options.grid && m >= kGridMinFactor) DrawGrid(zoomDc, w, h, m);
        BitBlt(windowDc, 0, 0, w, h, zoomDc, 0, 0, SRCCOPY);
    }
    SelectObject(captureDc, oldCapture);
    SelectObject(zoomDc, oldZoom);
    DeleteDC(captureDc);
    window.ReleaseDC(windowDc);
    DeleteObject(zoom);
    DeleteDC(zoomDc);
}
