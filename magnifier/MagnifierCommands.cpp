// The menu bar's commands, their check marks and the clipboard copy.
#include "magnifier/MagnifierDlg.h"
#include "platform/Clipboard.h"
#include "platform/Menu.h"
#include "res/resource.h"

BOOL CMagnifierDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
        case ID_FILE_EXIT:
            SaveSettings();
            EndDialog(IDOK);
            return TRUE;
        case ID_EDIT_PREFERENCES:
            OnEditPreferences();
            return TRUE;
        case ID_HELP_ABOUT:
            OnHelpAbout();
            return TRUE;
        case ID_VIEW_REFRESH:
            Refresh();
            return TRUE;
        case ID_EDIT_COPY_TO_CLIPBOARD:
            CopyToClipboard();
            return TRUE;
        case ID_VIEW_AUTO_UPDATE:
            // The next tick obeys it; the store sees it at the next save.
            m_settings.m_bAutoUpdate = 1 - m_settings.m_bAutoUpdate;
            return TRUE;
        case ID_VIEW_ALWAYS_ON_TOP:
            m_settings.m_bOnTop = 1 - m_settings.m_bOnTop;
            ApplyOnTop();
            return TRUE;
        default:
            return CDialog::OnCommand(wParam, lParam);
    }
}

namespace {

// The flags are 0 or 1 once loaded, so shifted onto the check bit they give MF_UNCHECKED or
// MF_CHECKED.
constexpr int kCheckBit = 3;
constexpr UINT MenuCheck(int flag) { return static_cast<UINT>(flag) << kCheckBit; }
static_assert(MenuCheck(0) == MF_UNCHECKED && MenuCheck(1) == MF_CHECKED);

}  // namespace

void CMagnifierDlg::OnInitMenu(CMenu* menu) {
    Default();
    if (!menu) return;
    menu->CheckMenuItem(ID_VIEW_AUTO_UPDATE, MF_BYCOMMAND | MenuCheck(m_settings.m_bAutoUpdate));
    menu->CheckMenuItem(ID_VIEW_ALWAYS_ON_TOP, MF_BYCOMMAND | MenuCheck(m_settings.m_bOnTop));
}

void CMagnifierDlg::CopyToClipboard() {
    // A minimised window captures an empty image; putting that on the clipboard would only
    // wipe what was there, so the copy does nothing at all.
    int width = 0, height = 0;
    if (!m_pCapture) return;
    BitmapPixels(m_pCapture, &width, &height);
    if (width <= 0 || height <= 0) return;

    if (!OpenClipboard(this)) return;
    EmptyClipboard();
    SetClipboardData(CF_BITMAP, m_pCapture);
    CloseClipboard();
    m_pCapture = nullptr;  // the clipboard's now, never to be deleted here
    Refresh();
}
