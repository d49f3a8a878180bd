// Dialogs built from templates and run modally in a nested loop.
#pragma once

#include "platform/Wnd.h"

class CDataExchange {
public:
    explicit CDataExchange(class CDialog* dialog, BOOL saveAndValidate)
        : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
    class CDialog* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
};

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // Returns the EndDialog value, or -1 when the dialog cannot be created.
    virtual INT_PTR DoModal();
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* dx);
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;

    static const MessageMap* GetThisMessageMap();
    const MessageMap* GetMessageMap() const override;

protected:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCmdMsg(UINT id) override;

private:
    UINT m_templateId;
    CWnd* m_pParent;
};

// Binds a program object to a control of the dialog on the load pass.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
