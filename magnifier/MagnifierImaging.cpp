// Capture, frame and zoom of the magnifier window, in the order each step depends on.
#include "imaging/CaptureGeometry.h"
#include "imaging/FrameOverlay.h"
#include "imaging/ScreenGrab.h"
#include "imaging/ZoomPainter.h"
#include "magnifier/MagnifierDlg.h"
#include "platform/Accessible.h"

#include <cstdio>

void CMagnifierDlg::CaptureScreen(bool atPointer) {
    if (atPointer) GetCursorPos(&m_ptFocus);
    CRect area = CopyAroundFocus();
    // Drawn after the copy, so a capture never contains its own frame.
    DrawFrame(area);
}

// Replaces the captured image with the screen area of the client's size around the focus
// point, and gives that area.
CRect CMagnifierDlg::CopyAroundFocus() {
    CRect client;
    GetClientRect(&client);
    geometry::Rect r = geometry::CaptureRect({m_ptFocus.x, m_ptFocus.y}, client.Width(), client.Height(),
                                             GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    CRect area{r.left, r.top, r.right, r.bottom};
    m_rcCapture = area;
    if (m_pCapture) DeleteObject(m_pCapture);
    m_pCapture = CopyScreenArea(area);
    return area;
}

// The frame spares the magnifier's window as it is when the frame is drawn; the erase spares
// the same area even when the window has moved or gone since.
void CMagnifierDlg::DrawFrame(const CRect& rect) {
    GetWindowRect(&m_rcSpared);
    DrawFrameOverlay(rect, m_settings.m_bCrosshair != 0, m_rcSpared);
    m_rcFrame = rect;
}

// Inverting again removes the frame; forgetting it then keeps draws and erases paired, so no
// later erase can draw it back.
void CMagnifierDlg::EraseFrame() {
    if (m_rcFrame.IsRectEmpty()) return;
    DrawFrameOverlay(m_rcFrame, m_settings.m_bCrosshair != 0, m_rcSpared);
    m_rcFrame.SetRectEmpty();
}

void CMagnifierDlg::PaintZoom() {
    PaintZoomImage(*this, m_pCapture,
                   {m_settings.m_nMagnify, m_settings.m_bCenterZoom != 0, m_settings.m_bGrid != 0});
    DescribePicture();
}

// What a reader hears of the picture: the factor and the part of the screen it enlarges.
void CMagnifierDlg::DescribePicture() {
    int m = m_settings.m_nMagnify;
    geometry::Area shown{0, 0, m_rcCapture.Width(), m_rcCapture.Height()};
    if (m > 1) shown = geometry::ZoomSource(shown.width, shown.height, m, m_settings.m_bCenterZoom != 0);
    char text[128];
    std::snprintf(text, sizeof text, "x%d: %d x %d pixels of the screen from %d, %d", m, shown.width, shown.height,
                  m_rcCapture.left + shown.x, m_rcCapture.top + shown.y);
    SetAccessibleDescription(m_hWnd, OBJID_CLIENT, text);
}

void CMagnifierDlg::Refresh() {
    EraseFrame();  // a drag's frame, when a resize comes in the middle of one
    CaptureScreen(false);
    EraseFrame();
    PaintZoom();
}
