#include "magnifier/MagnifierDlg.h"

#include <algorithm>
#include <cstdio>

#include "magnifier/SettingsStore.h"
#include "platform/Accessible.h"
#include "platform/Menu.h"
#include "platform/Strings.h"
#include "platform/WinApp.h"
#include "res/ProductVersion.h"
#include "res/resource.h"

namespace {

constexpr const char* kTitle = ORBISK_NAME_VERSION;

// The centre of the primary display, where the window first opens; captures may still reach
// every display.
CPoint PrimaryCentre() {
    CRect primary = GetPrimaryDisplayRect();
    return {primary.left + primary.Width() / 2, primary.top + primary.Height() / 2};
}

}  // namespace

CMagnifierDlg::CMagnifierDlg(CWnd* parent)
    : CDialog(IDD_MAGNIFIER_DIALOG, parent), m_hIcon(LoadIconResource(IDR_MAINFRAME)), m_ptFocus(PrimaryCentre()) {}

CMagnifierDlg::~CMagnifierDlg() {
    // The clipboard copy clears m_pCapture when it gives the bitmap away, so a bitmap found here
    // is still the window's own.
    if (m_pCapture) DeleteObject(m_pCapture);
}

const MessageMap* CMagnifierDlg::GetMessageMap() const {
    static const MessageEntry entries[] = {
        {WM_SYSCOMMAND, &msgmap::SysCommand<&CMagnifierDlg::OnSysCommand>},
        {WM_PAINT, &msgmap::Void<&CMagnifierDlg::OnPaint>},
        {WM_QUERYDRAGICON, &msgmap::Handle<&CMagnifierDlg::OnQueryDragIcon>},
        {WM_CLOSE, &msgmap::Void<&CMagnifierDlg::OnClose>},
        {WM_ENDSESSION, &msgmap::EndSession<&CMagnifierDlg::OnEndSession>},
        {WM_HSCROLL, &msgmap::HScroll<&CMagnifierDlg::OnHScroll>},
        {WM_SIZE, &msgmap::Size<&CMagnifierDlg::OnSize>},
        {WM_LBUTTONDOWN, &msgmap::Mouse<&CMagnifierDlg::OnLButtonDown>},
        {WM_LBUTTONUP, &msgmap::Mouse<&CMagnifierDlg::OnLButtonUp>},
        {WM_MOUSEMOVE, &msgmap::Mouse<&CMagnifierDlg::OnMouseMove>},
        {WM_CAPTURECHANGED, &msgmap::Capture<&CMagnifierDlg::OnCaptureChanged>},
        {WM_TIMER, &msgmap::Timer<&CMagnifierDlg::OnTimer>},
        {WM_INITMENU, &msgmap::Menu<&CMagnifierDlg::OnInitMenu>},
        {WM_KEYDOWN, &msgmap::Key<&CMagnifierDlg::OnKeyDown>},
        {WM_MOUSEWHEEL, &msgmap::Wheel<&CMagnifierDlg::OnMouseWheel>},
    };
    static const MessageMap map{CDialog::GetThisMessageMap(), entries};
    return &map;
}

void CMagnifierDlg::DoDataExchange(CDataExchange* dx) { CDialog::DoDataExchange(dx); }

BOOL CMagnifierDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The About item goes at the end of the system menu, after a separator.
    if (CMenu* systemMenu = GetSystemMenu(FALSE)) {
        char about[256];
        if (LoadString(IDS_ABOUTBOX, about, sizeof about) > 0) {
            systemMenu->AppendMenu(MF_SEPARATOR);
            systemMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about);
        }
    }
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    // A reader names the bar by what it sets; the picture is an image, described as it changes.
    SetAccessibleName(m_hWnd, OBJID_HSCROLL, "Magnification");
    SetAccessibleRole(m_hWnd, OBJID_CLIENT, ROLE_SYSTEM_GRAPHIC);
    SetAccessibleName(m_hWnd, OBJID_CLIENT, "Magnified picture");
    LoadSettings();
    ApplyOnTop();
    SetScrollRange(SB_HORZ, kMinMagnify, kMaxMagnify, TRUE);
    SetScrollPos(SB_HORZ, m_settings.m_nMagnify, TRUE);
    Refresh();
    UpdateTitle();
    SetTimer(ID_MAGNIFIER_TIMER, 20);
    return TRUE;
}

// Neither Enter nor Escape ends the magnifier.
void CMagnifierDlg::OnOK() {}
void CMagnifierDlg::OnCancel() {}

void CMagnifierDlg::UpdateTitle() {
    char title[256];
    std::snprintf(title, sizeof title, "%s - x%d", kTitle, m_settings.m_nMagnify);
    SetWindowText(title);
}

void CMagnifierDlg::ApplyOnTop() {
    // The zeros are ignored because of the two flags: only the stacking order changes.
    SetWindowPos(m_settings.m_bOnTop ? &wndTopMost : &wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CMagnifierDlg::LoadSettings() { m_settings = ReadSettings(*AfxGetApp()); }

void CMagnifierDlg::SaveSettings() { WriteSettings(*AfxGetApp(), m_settings); }

void CMagnifierDlg::OnPaint() {
    // A minimised window is never painted on X11, so only the normal branch runs here.
    Default();
    // Redraws from the capture already held, so being uncovered does not change the picture.
    PaintZoom();
}

HICON CMagnifierDlg::OnQueryDragIcon() { return m_hIcon; }

// A close in the middle of a drag ends the drag first, so its frame leaves the screen.
void CMagnifierDlg::OnClose() {
    if (m_bTracking) EndTracking();
    SaveSettings();
    EndDialog(IDOK);
}

// The program is ending without its window (its display connection died): only the settings
// can still be kept.
void CMagnifierDlg::OnEndSession(BOOL ending) {
    if (ending) SaveSettings();
}

void CMagnifierDlg::OnHScroll(UINT code, UINT pos, CWnd*) {
    int v = m_settings.m_nMagnify;
    int minPos = 0, maxPos = 0;
    GetScrollRange(SB_HORZ, &minPos, &maxPos);
    switch (code) {
        case SB_LINELEFT:
        case SB_PAGELEFT: v -= 1; break;
        case SB_LINERIGHT:
        case SB_PAGERIGHT: v += 1; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: v = static_cast<int>(pos); break;
        case SB_LEFT: v = minPos; break;
        case SB_RIGHT: v = maxPos; break;
        default: break;
    }
    // An arrow click at the largest factor gives one more, which is cut back to the maximum; the
    // test below then finds no change and nothing is repainted. The end-of-scroll message also
    // leaves v as it was.
    v = std::clamp(v, minPos, maxPos);
    if (v != m_settings.m_nMagnify) {
        SetScrollPos(SB_HORZ, v, TRUE);
        m_settings.m_nMagnify = v;
        // A new factor changes only how the capture is enlarged, so no new capture is needed.
        PaintZoom();
        UpdateTitle();
    }
    Default();
}

void CMagnifierDlg::OnSize(UINT, int, int) {
    Default();
    // The capture has the client area's size, so a new size needs a new capture and not just a
    // repaint.
    Refresh();
}
