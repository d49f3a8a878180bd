// The drawing objects and surfaces behind HGDIOBJ and HDC, shared by the X11 surfaces (bitmaps,
// the screen) and the Qt text code (fonts, the surfaces of controls). Private to platform/; no
// backend type appears here, so both backends can include it.
#pragma once

#include <memory>

#include "platform/Text.h"

struct PixelBuffer;

// What frees them lives in the X11 backend, which alone knows what they hold.
struct PixelBufferRelease {
    void operator()(PixelBuffer* buffer) const;
};

// A bitmap (buffer) or a font (font). A font is only its description, made into a Qt font when
// text is drawn, so no Qt object outlives the application. Stock objects belong to the layer
// and are never deleted.
struct GdiObject {
    std::unique_ptr<PixelBuffer, PixelBufferRelease> buffer{};
    DeviceContext* selectedInto = nullptr;
    bool stock = false;
    std::unique_ptr<LOGFONT> font{};
    int fontUsers = 0;  // surfaces that have the font selected
};

// WholeDisplay: CreateDC("DISPLAY"), the screen clipped to no window. Control: the surface of a
// control the program paints itself, drawn with QPainter.
enum class DcKind { Desktop, WholeDisplay, Window, Memory, Control };

struct DeviceContext {
    DcKind kind;
    WindowImpl* window = nullptr;
    GdiObject* selected = nullptr;
    int rop2 = R2_COPYPEN;
    CPoint position{};
    GdiObject* font = nullptr;  // none: the surface's default, the system font
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
};

namespace textdc {

// What SelectObject does with a font: any surface can hold one; returns the previous font.
HGDIOBJ SelectFont(HDC dc, GdiObject* font);
// ReleaseDC and DeleteDC end here first: the surface lets go of its font, and a control's
// surface drawn outside a paint goes to the screen.
void Release(HDC dc);

}  // namespace textdc
