// The window object: one C++ object bound to one window of the layer.
#pragma once

#include <string>

#include "platform/Gdi.h"
#include "platform/MessageMap.h"
#include "platform/Types.h"

struct WindowImpl;
using HWND = WindowImpl*;
class CMenu;

class CWnd {
public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;

    // Dispatch: WM_COMMAND goes to OnCommand, everything else through the message map.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual const MessageMap* GetMessageMap() const;

    void SetWindowText(const char* text);
    int GetWindowText(char* buffer, int maxCount) const;
    void GetClientRect(CRect* rect) const;
    // The window on the screen with its frame, in screen coordinates.
    void GetWindowRect(CRect* rect) const;
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs);

    void SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw = TRUE);
    void GetScrollRange(int bar, int* minPos, int* maxPos) const;
    int SetScrollPos(int bar, int pos, BOOL redraw = TRUE);
    int GetScrollPos(int bar) const;

    CWnd* SetCapture();
    CMenu* GetSystemMenu(BOOL revert);

    HDC GetDC();
    int ReleaseDC(HDC dc);
    HDC BeginPaint(PAINTSTRUCT* paint);
    BOOL EndPaint(const PAINTSTRUCT* paint);

    static const MessageMap* GetThisMessageMap();

protected:
    // Default handling of the message being dispatched, with the same raw parameters.
    LRESULT Default();
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Command routing below the window: dialogs take IDOK and IDCANCEL here.
    virtual BOOL OnCmdMsg(UINT id);

private:
    struct Current {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    Current m_current{};
};

// Stand-ins for the insert-after values of SetWindowPos.
extern const CWnd wndTopMost;
extern const CWnd wndNoTopMost;

BOOL ReleaseCapture();

// Whether the handle names a window that still exists.
BOOL IsWindow(HWND window);
