#include "app/MagnifierApp.h"

#include "magnifier/MagnifierDlg.h"

// The one application object, constructed before the entry runs.
CMagnifierApp theApp;

BOOL CMagnifierApp::InitInstance() {
    AfxEnableControlContainer();
    Enable3dControlsStatic();
    SetRegistryKey("Tamarholt");
    {
        CMagnifierDlg dlg;
        m_pMainWnd = &dlg;
        dlg.DoModal();
    }
    m_pMainWnd = nullptr;
    return FALSE;
}
