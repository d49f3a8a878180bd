#include "imaging/ScreenGrab.h"

HBITMAP CopyScreenArea(const CRect& area) {
    WindowImpl* desktop = GetDesktopWindow();
    HDC screen = GetDC(desktop);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP image = CreateCompatibleBitmap(screen, area.Width(), area.Height());
    HGDIOBJ previous = SelectObject(memory, image);
    BitBlt(memory, 0, 0, area.Width(), area.Height(), screen, area.left, area.top, SRCCOPY);
    SelectObject(memory, previous);
    DeleteDC(memory);
    ReleaseDC(desktop, screen);
    return image;
}
