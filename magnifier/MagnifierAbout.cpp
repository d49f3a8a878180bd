// The About box, opened from the system menu and from Help > About.
#include "dialogs/AboutDlg.h"
#include "magnifier/MagnifierDlg.h"
#include "res/resource.h"

void CMagnifierDlg::OnSysCommand(UINT id, LPARAM) {
    // The window system keeps the low four bits of a command for itself.
    if ((id & 0xFFF0) == IDM_ABOUTBOX)
        OnHelpAbout();
    else
        Default();
}

void CMagnifierDlg::OnHelpAbout() {
    CAboutDlg about;
    about.DoModal();
}
