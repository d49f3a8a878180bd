// Dragging the focus point across the screen, and following the pointer on the timer.
#include "magnifier/MagnifierDlg.h"
#include "platform/Icon.h"

void CMagnifierDlg::OnLButtonDown(UINT, CPoint) {
    m_bTracking = 1;
    m_bDragCaptured = 0;
    SetCapture();
    if (m_settings.m_bNoMouse) ::SetCursor(nullptr);
    m_rcFrame.SetRectEmpty();  // the first move erases nothing
}

void CMagnifierDlg::OnMouseMove(UINT, CPoint) {
    if (!m_bTracking) return;
    EraseFrame();
    CaptureScreen(true);
    m_bDragCaptured = 1;
    PaintZoom();
}

void CMagnifierDlg::OnLButtonUp(UINT, CPoint) {
    if (m_bTracking) EndTracking();
}

// A drag whose capture went elsewhere without a release (a menu opened from the keyboard,
// the window hidden) ends as a release would, so no frame stays and the pointer comes back.
void CMagnifierDlg::OnCaptureChanged(CWnd* newCapture) {
    if (m_bTracking && newCapture != this) EndTracking();
}

// Whatever repainted under the frame during the drag turned the erases that followed into
// marks, and the drag's later captures saw them. Releasing the capture repairs the screen the
// frames covered, so the picture is read once more from the repaired screen, with no frame.
void CMagnifierDlg::EndTracking() {
    EraseFrame();
    ReleaseCapture();
    m_bTracking = 0;
    if (m_bDragCaptured) CopyAroundFocus();
    m_bDragCaptured = 0;
    PaintZoom();
    ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
}

// During a drag every move captures already; a tick then would capture the drag's own frame
// and leave outlines behind, so it waits for the release.
void CMagnifierDlg::OnTimer(UINT_PTR) {
    if (!m_settings.m_bAutoUpdate || m_bTracking) return;
    CaptureScreen(true);
    EraseFrame();
    PaintZoom();
}
