// A drop-down list control of a dialog, bound with DDX_Control.
#pragma once

#include "platform/Wnd.h"

constexpr int CB_ERR = -1;

class CComboBox : public CWnd {
public:
    void ResetContent();
    int AddString(const char* text);  // the new entry's index
    int SetCurSel(int index);  // CB_ERR when index names no entry, which clears the selection
    int GetCurSel() const;     // CB_ERR when none is selected
};
