// The surface of a control the program paints itself: QPainter on the control's image, which
// the control shows at the end of its paint, or at once when drawn outside one.
#include <QPainter>

#include "platform/Text.h"
#include "platform/qt/Colours.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/NotifyStatic.h"
#include "platform/qt/WindowImpl.h"
#include "platform/seam/GdiObjects.h"

namespace {

constexpr COLORREF kInvalidColour = 0xFFFFFFFF;

NotifyStatic* ControlOf(HDC dc) {
    if (!dc || dc->kind != DcKind::Control || !dc->window) return nullptr;
    return dynamic_cast<NotifyStatic*>(dc->window->control.data());
}

QImage* SurfaceOf(HDC dc) {
    NotifyStatic* control = ControlOf(dc);
    return control ? &control->Surface() : nullptr;
}

QRect ToQRect(const CRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

int ToQtFlags(UINT format) {
    int flags = format & DT_CENTER ? Qt::AlignHCenter : format & DT_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
    flags |= format & DT_VCENTER ? Qt::AlignVCenter : format & DT_BOTTOM ? Qt::AlignBottom : Qt::AlignTop;
    if (format & DT_WORDBREAK) flags |= Qt::TextWordWrap;
    if (format & DT_SINGLELINE) flags |= Qt::TextSingleLine;
    if (!(format & DT_NOPREFIX)) flags |= Qt::TextShowMnemonic;
    return flags;
}

}  // namespace

namespace textdc {

void Release(HDC dc) {
    if (dc->font) --dc->font->fontUsers;
    dc->font = nullptr;
    if (NotifyStatic* control = ControlOf(dc)) control->Flush();
}

}  // namespace textdc

HDC BeginPaint(WindowImpl* window, PAINTSTRUCT* paint) {
    if (!window || !paint) return nullptr;
    HDC dc = GetDC(window);
    int w = 0, h = 0;
    windowimpl::ClientSize(window, &w, &h);
    *paint = PAINTSTRUCT{dc, TRUE, CRect{0, 0, w, h}};
    // The erase a static does before its paint: the dialog's background.
    if (QImage* surface = SurfaceOf(dc)) surface->fill(ToQColor(GetSysColor(COLOR_BTNFACE)));
    return dc;
}

BOOL EndPaint(WindowImpl* window, const PAINTSTRUCT* paint) {
    if (!paint || !paint->hdc) return FALSE;
    return ReleaseDC(window, paint->hdc);
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
    if (!dc) return kInvalidColour;
    COLORREF previous = dc->textColor;
    dc->textColor = color;
    return previous;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
    if (!dc) return kInvalidColour;
    COLORREF previous = dc->bkColor;
    dc->bkColor = color;
    return previous;
}

BOOL FillSolidRect(HDC dc, const CRect* rect, COLORREF color) {
    QImage* surface = SurfaceOf(dc);
    if (!surface || !rect) return FALSE;
    QPainter(surface).fillRect(ToQRect(*rect), ToQColor(color));
    return TRUE;
}

int DrawText(HDC dc, const char* text, int count, CRect* rect, UINT format) {
    QImage* surface = SurfaceOf(dc);
    if (!surface || !text || !rect) return 0;
    QPainter painter(surface);
    painter.setFont(fonts::ToQFont(dc->font));
    painter.setPen(ToQColor(dc->textColor));
    // Opaque, as surfaces start: each line of text is drawn on the background colour.
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(ToQColor(dc->bkColor));
    QRect r = ToQRect(*rect);
    if (!(format & DT_NOCLIP)) painter.setClipRect(r);
    QRect drawn;
    painter.drawText(r, ToQtFlags(format), QString::fromLatin1(text, count), &drawn);
    return drawn.height();
}
