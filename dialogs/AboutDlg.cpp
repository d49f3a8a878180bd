#include "dialogs/AboutDlg.h"

#include "platform/Accessible.h"
#include "res/resource.h"

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

void CAboutDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_LINK, m_link);
}

// Drawn as a link, the static is announced as one too, with the click's action.
BOOL CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetAccessibleRole(m_link.m_hWnd, OBJID_CLIENT, ROLE_SYSTEM_LINK);
    return TRUE;
}
