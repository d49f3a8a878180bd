// The Preferences command: the dialog edits a copy of the settings, which then comes back.
#include "dialogs/PreferencesDlg.h"
#include "magnifier/MagnifierDlg.h"

void CMagnifierDlg::OnEditPreferences() {
    CPreferencesDlg dlg;
    dlg.m_settings = m_settings;
    // Cancel brings the copy back unchanged; the settings are still saved and shown.
    if (dlg.DoModal() == 0) return;
    m_settings = dlg.m_settings;
    SetScrollPos(SB_HORZ, m_settings.m_nMagnify, TRUE);
    SaveSettings();
    UpdateTitle();
    PaintZoom();
    ApplyOnTop();
}
