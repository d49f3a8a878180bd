#include "imaging/ScreenGrab.h"

#include "platform/ScopeGuard.h"

HBITMAP CopyScreenArea(const CRect& area) {
    WindowImpl* desktop = GetDesktopWindow();
    HDC screen = GetDC(desktop);
    ScopeGuard releaseScreen([&] { ReleaseDC(desktop, screen); });
    HDC memory = CreateCompatibleDC(screen);
    ScopeGuard deleteMemory([&] { DeleteDC(memory); });
    // The image outlives the surface: the caller owns it once it is selected out again.
    HBITMAP image = CreateCompatibleBitmap(screen, area.Width(), area.Height());
    HGDIOBJ previous = SelectObject(memory, image);
    ScopeGuard restoreMemory([&] { SelectObject(memory, previous); });
    BitBlt(memory, 0, 0, area.Width(), area.Height(), screen, area.left, area.top, SRCCOPY);
    return image;
}
