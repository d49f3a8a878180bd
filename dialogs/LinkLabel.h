// A static control shown as a link: its text in blue, underlined, with a pointing hand over
// it; a press hands the text to the desktop to open.
#pragma once

#include "platform/Wnd.h"

class CLinkLabel : public CWnd {
public:
    CLinkLabel() = default;
    ~CLinkLabel() override;

    void OpenLink();

    const MessageMap* GetMessageMap() const override;

protected:
    void OnPaint();
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);

private:
    void DrawLink();
};
