// Capture, frame and zoom of the magnifier window, in the order each step depends on.
#include "imaging/CaptureGeometry.h"
#include "imaging/FrameOverlay.h"
#include "imaging/ScreenGrab.h"
#include "imaging/ZoomPainter.h"
#include "magnifier/MagnifierDlg.h"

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
}

void CMagnifierDlg::Refresh() {
    EraseFrame();  // a drag's frame, when a resize comes in the middle of one
    CaptureScreen(false);
    EraseFrame();
    PaintZoom();
}
