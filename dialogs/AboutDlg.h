// The About box: the program's name and version, the maker's notice and addresses, and the
// web address as a link.
#pragma once

#include "dialogs/LinkLabel.h"
#include "platform/Dialog.h"

class CAboutDlg : public CDialog {
public:
    CAboutDlg();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

private:
    CLinkLabel m_link;
};
