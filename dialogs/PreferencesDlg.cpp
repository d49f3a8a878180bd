/*
 * Spreads a working copy of the settings over the dialog's controls and gathers it again on OK.
 * OnInitDialog fills the factor list and sets each control from m_settings; OnOK reads them back
 * and then lets the base close the dialog. Until OnOK runs, m_settings stays as the caller set it.
 */
#include "dialogs/PreferencesDlg.h"

#include <cstdio>

#include "res/resource.h"

namespace {

UINT CheckState(int flag) { return flag ? BST_CHECKED : BST_UNCHECKED; }

}  // namespace

// A factor of 0 matches no list entry, so the caller must assign real settings before DoModal.
CPreferencesDlg::CPreferencesDlg(CWnd* parent)
    : CDialog(IDD_PREFERENCES, parent), m_settings{0, 0, 0, 0, 0, 0, 0} {}

void CPreferencesDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_MAGNIFY, m_magnify);
}

void CPreferencesDlg::FillMagnifyList() {
    m_magnify.ResetContent();
    // Entry i is factor i + 1: "Normal", then "x 2" up to the largest factor.
    m_magnify.AddString("Normal");
    for (int k = kMinMagnify + 1; k <= kMaxMagnify; ++k) {
        char text[16];
        std::snprintf(text, sizeof text, "x %d", k);
        m_magnify.AddString(text);
    }
}

BOOL CPreferencesDlg::OnInitDialog() {
    // The base call comes first because its data exchange attaches m_magnify, which the lines
    // below use.
    CDialog::OnInitDialog();
    FillMagnifyList();
    CheckDlgButton(IDC_CENTERZOOM, CheckState(m_settings.m_bCenterZoom));
    CheckDlgButton(IDC_CROSSHAIR, CheckState(m_settings.m_bCrosshair));
    CheckDlgButton(IDC_GRID, CheckState(m_settings.m_bGrid));
    // Factor 3 selects entry 2, which reads "x 3".
    m_magnify.SetCurSel(m_settings.m_nMagnify - 1);
    CheckDlgButton(IDC_NOMOUSE, CheckState(m_settings.m_bNoMouse));
    CheckDlgButton(IDC_AUTOUPDATE, CheckState(m_settings.m_bAutoUpdate));
    CheckDlgButton(IDC_ONTOP, CheckState(m_settings.m_bOnTop));
    return TRUE;
}

void CPreferencesDlg::OnOK() {
    m_settings.m_bCenterZoom = IsDlgButtonChecked(IDC_CENTERZOOM) == BST_CHECKED;
    m_settings.m_bCrosshair = IsDlgButtonChecked(IDC_CROSSHAIR) == BST_CHECKED;
    // With no entry selected the factor stays as it was, never 0.
    int index = m_magnify.GetCurSel();
    if (index != CB_ERR) m_settings.m_nMagnify = index + 1;
    m_settings.m_bNoMouse = IsDlgButtonChecked(IDC_NOMOUSE) == BST_CHECKED;
    m_settings.m_bGrid = IsDlgButtonChecked(IDC_GRID) == BST_CHECKED;
    m_settings.m_bAutoUpdate = IsDlgButtonChecked(IDC_AUTOUPDATE) == BST_CHECKED;
    m_settings.m_bOnTop = IsDlgButtonChecked(IDC_ONTOP) == BST_CHECKED;
    // Last, since the controls must still exist while they are read.
    CDialog::OnOK();
}
