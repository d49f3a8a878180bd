// The magnifier window: a resizable dialog whose client area shows the screen around the focus
// point, enlarged by the factor its scroll bar sets.
#pragma once

#include "settings/MagnifierSettings.h"
#include "platform/Dialog.h"
#include "platform/Icon.h"

class CMagnifierDlg : public CDialog {
public:
    explicit CMagnifierDlg(CWnd* parent = nullptr);
    ~CMagnifierDlg() override;

    void UpdateTitle();
    void ApplyOnTop();
    void Refresh();
    void PaintZoom();
    void LoadSettings();
    void SaveSettings();

    const MessageMap* GetMessageMap() const override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    void OnPaint();
    HICON OnQueryDragIcon();
    void OnClose();
    void OnEndSession(BOOL ending);
    void OnHScroll(UINT code, UINT pos, CWnd* scrollBar);
    void OnSize(UINT type, int cx, int cy);

    // The About box, from the system menu and from the Help menu.
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnHelpAbout();

    // Dragging the focus point and following the pointer.
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnCaptureChanged(CWnd* newCapture);
    void OnTimer(UINT_PTR id);

    // The menu bar.
    void OnInitMenu(CMenu* menu);
    void CopyToClipboard();
    void OnEditPreferences();

    // Keys and wheel in the picture: the factor through the scroll bar's own path, the focus
    // point by steps.
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void StepMagnify(UINT scrollCode);
    void MoveFocus(int dx, int dy);

    void CaptureScreen(bool atPointer);
    CRect CopyAroundFocus();
    void DrawFrame(const CRect& rect);
    void EraseFrame();
    void DescribePicture();
    void EndTracking();

private:
    HICON m_hIcon = nullptr;
    CPoint m_ptFocus{};
    int m_bTracking = 0;
    int m_bDragCaptured = 0;  // this drag has captured, and so drawn frames
    HBITMAP m_pCapture = nullptr;
    CRect m_rcFrame{};
    CRect m_rcCapture{};  // the screen area of the last capture
    CRect m_rcSpared{};  // the screen area the frame on the screen leaves alone
    MagnifierSettings m_settings{};
    int m_nWheelDelta = 0;  // the part of a notch that fine-grained wheels have turned so far
};
