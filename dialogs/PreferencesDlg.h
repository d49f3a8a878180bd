// All seven magnifier settings in one modal dialog, edited on a working copy.
#pragma once

#include "settings/MagnifierSettings.h"
#include "platform/ComboBox.h"
#include "platform/Dialog.h"

class CPreferencesDlg : public CDialog {
public:
    explicit CPreferencesDlg(CWnd* parent = nullptr);

    MagnifierSettings m_settings;  // the caller copies its settings in and takes them back

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void FillMagnifyList();

    CComboBox m_magnify;
};
