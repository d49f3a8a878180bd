/*
 * Paints a control's text as a blue underlined link and opens that text when it is pressed. The
 * message map brings paint, cursor and mouse messages to the handlers here, with CWnd's map behind
 * it. The class keeps no copy of the text: drawing and opening each read the window text afresh,
 * so a new caption changes both the picture and the target.
 */
#include "dialogs/LinkLabel.h"

#include "platform/Icon.h"
#include "platform/Shell.h"
#include "platform/Text.h"
#include "res/resource.h"

namespace {

constexpr int kTextBuffer = 255;  // with the terminator: at most 254 characters are used

}  // namespace

CLinkLabel::~CLinkLabel() = default;

const MessageMap* CLinkLabel::GetMessageMap() const {
    static const MessageEntry entries[] = {
        {WM_PAINT, &msgmap::Void<&CLinkLabel::OnPaint>},
        {WM_SETCURSOR, &msgmap::SetCursor<&CLinkLabel::OnSetCursor>},
        {WM_LBUTTONDOWN, &msgmap::Mouse<&CLinkLabel::OnLButtonDown>},
        {WM_MOUSEMOVE, &msgmap::Mouse<&CLinkLabel::OnMouseMove>},
    };
    static const MessageMap map{CWnd::GetThisMessageMap(), entries};
    return &map;
}

// The paint surface only validates; the link is drawn through the control's own surface.
void CLinkLabel::OnPaint() {
    PAINTSTRUCT paint;
    BeginPaint(&paint);
    if (IsWindow(m_hWnd)) DrawLink();
    EndPaint(&paint);
}

void CLinkLabel::DrawLink() {
    // The control's own font, underlined; without one the surface's font is used as it is.
    HFONT underlined = nullptr;
    if (auto font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT))) {
        // The font belongs to the control, so its description is copied and a second font made
        // from it; the original is never altered or deleted.
        LOGFONT logfont;
        GetObject(font, sizeof logfont, &logfont);
        logfont.lfUnderline = 1;
        underlined = CreateFontIndirect(&logfont);
    }
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    CRect rect;
    GetClientRect(&rect);
    char text[kTextBuffer];
    GetWindowText(text, kTextBuffer);

    HDC dc = GetDC();
    SetTextColor(dc, RGB(0, 0, 255));
    SetBkColor(dc, face);
    FillSolidRect(dc, &rect, face);
    HGDIOBJ previous = underlined ? SelectObject(dc, underlined) : nullptr;
    DrawText(dc, text, -1, &rect, DT_WORDBREAK);
    if (previous) SelectObject(dc, previous);
    ReleaseDC(dc);
    // Only after the surface has its previous font back and is released may the underlined font be
    // deleted.
    if (underlined) DeleteObject(underlined);
}

BOOL CLinkLabel::OnSetCursor(CWnd*, UINT, UINT) {
    ::SetCursor(LoadCursorResource(IDC_LINK_HAND));
    // TRUE ends the handling here, so the default cursor does not replace the hand.
    return TRUE;
}

void CLinkLabel::OnMouseMove(UINT, CPoint) { ::SetCursor(LoadCursorResource(IDC_LINK_HAND)); }

void CLinkLabel::OnLButtonDown(UINT, CPoint) { OpenLink(); }

void CLinkLabel::OpenLink() {
    char text[kTextBuffer];
    // Empty text opens nothing.
    if (GetWindowText(text, kTextBuffer) > 0) ShellExecute(m_hWnd, "open", text, nullptr, nullptr, SW_SHOWNORMAL);
}
