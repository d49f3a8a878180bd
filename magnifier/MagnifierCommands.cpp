// The menu bar's commands, their check marks and the keys of the magnifier window.
#include "magnifier/MagnifierDlg.h"

BOOL CMagnifierDlg::OnCommand(WPARAM wParam, LPARAM lParam) { return CDialog::OnCommand(wParam, lParam); }

void CMagnifierDlg::OnInitMenu(CMenu*) { Default(); }

void CMagnifierDlg::OnKeyDown(UINT, UINT, UINT) { Default(); }

void CMagnifierDlg::CopyToClipboard() {}
