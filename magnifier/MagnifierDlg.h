// The magnifier window: a resizable dialog whose client area shows the screen around the focus
// point, enlarged by the factor its scroll bar sets.
#pragma once

#include "magnifier/MagnifierSettings.h"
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
    HCURSOR OnQueryDragIcon();
    void OnClose();
    void OnHScroll(UINT code, UINT pos, CWnd* scrollBar);
    void OnSize(UINT type, int cx, int cy);

    void CaptureScreen(bool atPointer);
    void DrawFrame(const CRect& rect);
    void EraseFrame();

private:
    HICON m_hIcon = nullptr;
    CPoint m_ptFocus{};
    int m_bTracking = 0;
    HBITMAP m_pCapture = nullptr;
    CRect m_rcFrame{};
    MagnifierSettings m_settings{};
};
