// The program's basic types and constants, with the values its resources and code use.
#pragma once

#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using UINT = unsigned int;
using DWORD = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using COLORREF = std::uint32_t;  // 0x00BBGGRR

// A BOOL is a plain int, so test it for non-zero rather than comparing it with TRUE.
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

constexpr UINT LOWORD(std::uintptr_t v) { return static_cast<UINT>(v & 0xFFFF); }
// The result is unsigned. A signed quantity such as a wheel turn must be cast to a 16-bit signed
// type first: -120 comes out as 0xFF88, which is 65416.
constexpr UINT HIWORD(std::uintptr_t v) { return static_cast<UINT>((v >> 16) & 0xFFFF); }
// Each half is cut to 16 bits before packing, so an oversized low part cannot spill into the high
// one: MAKELPARAM(0x12345, 2) gives 0x22345. A negative coordinate survives only as its low 16
// bits.
constexpr LPARAM MAKELPARAM(UINT lo, UINT hi) { return static_cast<LPARAM>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)); }
constexpr WPARAM MAKEWPARAM(UINT lo, UINT hi) { return static_cast<WPARAM>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)); }
// Red ends up in the lowest byte: RGB(255, 128, 0) is 0x000080FF. Palette entries and captured
// frames hold 0x00RRGGBB instead, so red and blue must be swapped between the two.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) { return r | (g << 8) | (b << 16); }

struct CPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const CPoint&, const CPoint&) = default;
};

// Right and bottom are exclusive; a rectangle with no area is empty.
struct CRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    // Because right is exclusive, left 10 and right 15 cover five pixels, 10 to 14. The result is
    // negative when the edges are reversed.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    // Reversed edges count as empty too, not only equal ones.
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    void SetRectEmpty() { *this = CRect{}; }
    friend bool operator==(const CRect&, const CRect&) = default;
};

// Dialog and control ids.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr UINT ID_HELP = 57670;

// Window messages.
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
// The session ends, or the program with it (wParam TRUE): save what must not be lost; the
// window may be gone from the screen already, so nothing is drawn.
constexpr UINT WM_ENDSESSION = 0x0016;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_QUERYDRAGICON = 0x0037;
constexpr UINT WM_SETICON = 0x0080;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_INITMENU = 0x0116;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_CAPTURECHANGED = 0x0215;

// WM_SIZE types.
constexpr UINT SIZE_RESTORED = 0;
constexpr UINT SIZE_MINIMIZED = 1;
constexpr UINT SIZE_MAXIMIZED = 2;

// Scroll bars and scroll codes.
constexpr int SB_HORZ = 0;
constexpr UINT SB_LINELEFT = 0;
constexpr UINT SB_LINERIGHT = 1;
constexpr UINT SB_PAGELEFT = 2;
constexpr UINT SB_PAGERIGHT = 3;
constexpr UINT SB_THUMBPOSITION = 4;
constexpr UINT SB_THUMBTRACK = 5;
constexpr UINT SB_LEFT = 6;
constexpr UINT SB_RIGHT = 7;
constexpr UINT SB_ENDSCROLL = 8;

// Icons.
constexpr WPARAM ICON_SMALL = 0;
constexpr WPARAM ICON_BIG = 1;

// System metrics.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;

// Virtual keys.
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_ADD = 0x6B;       // keypad +
constexpr UINT VK_SUBTRACT = 0x6D;  // keypad -
constexpr UINT VK_F1 = 0x70;
constexpr UINT VK_F5 = 0x74;
constexpr UINT VK_OEM_PLUS = 0xBB;  // the main keyboard's + key, shifted or not
constexpr UINT VK_OEM_MINUS = 0xBD;

// Mouse wheel: one notch, and the key flags in the low word of WM_MOUSEWHEEL's wParam.
constexpr int WHEEL_DELTA = 120;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;

constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;

// Menus.
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_SEPARATOR = 0x0800;

// System commands.
constexpr UINT SC_SIZE = 0xF000;
constexpr UINT SC_MOVE = 0xF010;
constexpr UINT SC_MINIMIZE = 0xF020;
constexpr UINT SC_MAXIMIZE = 0xF030;
constexpr UINT SC_CLOSE = 0xF060;
constexpr UINT SC_RESTORE = 0xF120;

// SetWindowPos.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;

// Drawing.
constexpr DWORD SRCCOPY = 0x00CC0020;
// Inverts the pixels already there, so drawing the same shape a second time restores them.
constexpr int R2_NOT = 6;
constexpr int R2_COPYPEN = 13;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr int COLOR_BTNFACE = 15;

// Window styles.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
// Two bits, so a window has a caption only when both are set; compare the masked value with
// WS_CAPTION itself.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_VSCROLL = 0x00200000;
// Shares its value with WS_MAXIMIZEBOX: the bit means a tab stop on a control and a maximise box
// on a top-level window.
constexpr DWORD WS_TABSTOP = 0x00010000;
// The value 0x80 also serves as SS_NOPREFIX in a static's style and as WS_EX_TOOLWINDOW in the
// extended style, so a bit is meaningful only together with its field and window kind.
constexpr DWORD DS_MODALFRAME = 0x00000080;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x00000001;
constexpr DWORD SS_NOPREFIX = 0x00000080;
constexpr DWORD SS_NOTIFY = 0x00000100;
