// Drawing surfaces and bitmaps, in the program's terms. Every surface and image made here is
// released by its maker; surfaces are cheap, and bitmaps draw their pixel memory from a pool.
#pragma once

#include "platform/Types.h"

struct DeviceContext;
struct GdiObject;
struct WindowImpl;
using HDC = DeviceContext*;
using HGDIOBJ = GdiObject*;
using HBITMAP = GdiObject*;
using HFONT = GdiObject*;

// The desktop window: its surface reads what is on the screen, every window included.
WindowImpl* GetDesktopWindow();
HDC GetDC(WindowImpl* window);
int ReleaseDC(WindowImpl* window, HDC dc);

// "DISPLAY" gives a surface over the whole screen, clipped to no window.
HDC CreateDC(const char* driver, const char* device = nullptr, const char* output = nullptr,
             const void* initData = nullptr);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);

// A colour image in the screen's format; zero width or height gives a valid, empty image.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
// Destination column x takes source column srcX + x * srcWidth / width (floor), rows likewise.
BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                int srcWidth, int srcHeight, DWORD rop);

// Drawing on a display surface reaches the screen by the end of the message being handled, when
// something reads the screen or paints a window, or at this call, whichever comes first.
BOOL GdiFlush();

BOOL DrawFocusRect(HDC dc, const CRect* rect);
// Leaves a rectangle of a display surface untouched by later drawing. One rectangle a surface:
// a second call replaces the first.
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int SetROP2(HDC dc, int mode);
BOOL MoveToEx(HDC dc, int x, int y, CPoint* previous);
BOOL LineTo(HDC dc, int x, int y);

int GetSystemMetrics(int index);
// The primary display in screen coordinates; the screen metrics above span every display.
CRect GetPrimaryDisplayRect();
BOOL GetCursorPos(CPoint* point);

// The pixels of a bitmap as 0x00RRGGBB rows, for the clipboard and for tests.
const std::uint32_t* BitmapPixels(HBITMAP bitmap, int* width, int* height);

// Painting in answer to WM_PAINT: BeginPaint validates the window and erases its background;
// EndPaint releases the surface it returned.
struct PAINTSTRUCT {
    HDC hdc = nullptr;
    BOOL fErase = FALSE;
    CRect rcPaint{};
};
HDC BeginPaint(WindowImpl* window, PAINTSTRUCT* paint);
BOOL EndPaint(WindowImpl* window, const PAINTSTRUCT* paint);
