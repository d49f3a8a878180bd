// Drawing surfaces on X11. Bitmaps are client-side pixel buffers the server reads and writes
// through shared memory; the screen is read from and drawn onto the root window with
// IncludeInferiors, so that every top-level window is part of it.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Gdi.h"
#include "platform/PixelOps.h"
#include "platform/seam/ScreenSource.h"
#include "platform/Trace.h"
#include "platform/seam/GdiObjects.h"
#include "platform/seam/NativeWindow.h"
#include "platform/x11/BufferAccess.h"
#include "platform/x11/DamageTracker.h"
#include "platform/x11/DeferredDrawing.h"
#include "platform/x11/DisplayFigure.h"
#include "platform/x11/NativeImage.h"
#include "platform/x11/PixelBuffer.h"
#include "platform/x11/RootCopy.h"
#include "platform/seam/Monitors.h"
#include "platform/x11/ScreenCopy.h"
#include "platform/x11/ScreenNotice.h"
#include "platform/x11/SharedReads.h"
#include "platform/x11/XConnection.h"
#include "platform/x11/XOwners.h"

namespace {

// Memory surfaces start with a 1 x 1 image, as the program expects to select its own over it.
GdiObject g_stockBitmap{nullptr, nullptr, true};

PixelBuffer* BufferOf(const DeviceContext* dc) {
    PixelBuffer* b = dc && dc->selected ? dc->selected->buffer.get() : nullptr;
    return b && b->pixels ? b : nullptr;
}

// The pixels of a memory surface, defined: for reading, or for drawing over part of them.
PixelSurface SurfaceOf(const DeviceContext* dc) {
    PixelBuffer* b = BufferOf(dc);
    return b ? bufferaccess::Read(b, {0, 0, b->width, b->height}, bufferaccess::Look::Rows) : PixelSurface{nullptr, 0, 0};
}

// The pixels of a memory surface about to be drawn over in the area (x, y, w, h).
PixelSurface SurfaceToDraw(const DeviceContext* dc, int x, int y, int w, int h) {
    PixelBuffer* b = BufferOf(dc);
    return b ? bufferaccess::Write(b, {x, y, w, h}, bufferaccess::Writer::Drawing) : PixelSurface{nullptr, 0, 0};
}

// The pixels of a memory surface, defined, about to be changed anywhere.
PixelSurface SurfaceToChange(const DeviceContext* dc) {
    PixelBuffer* b = BufferOf(dc);
    if (!b) return {nullptr, 0, 0};
    bufferaccess::Write(b, {}, bufferaccess::Writer::Drawing);
    return SurfaceOf(dc);
}

// The server inverts a 32-bit pixel's padding byte with its colour, so a read of the frame
// comes back with bits no colour has; a bitmap holds colour only.
constexpr std::uint32_t kColourBits = 0x00FFFFFFu;

void KeepColourBits(PixelBuffer* dst, int dx, int dy, int w, int h) {
    for (int row = dy; row < dy + h; ++row) {
        std::uint32_t* p = dst->pixels + static_cast<std::size_t>(row) * dst->width + dx;
        for (int i = 0; i < w; ++i) p[i] &= kColourBits;
    }
}

// A piece read into scratch memory, into its place in the bitmap, its colour bits only: one
// pass over the pixels rather than a copy and a second pass to mask them.
void Land(PixelBuffer* dst, const screencopy::PieceRead& p, const std::uint32_t* from) {
    const PixelRect in = Intersection({p.dx, p.dy, p.w, p.h}, {0, 0, dst->width, dst->height});
    for (int row = in.y; row < in.y + in.height; ++row) {
        const std::uint32_t* line = from + static_cast<std::size_t>(row - p.dy) * p.w + (in.x - p.dx);
        std::uint32_t* out = dst->pixels + static_cast<std::size_t>(row) * dst->width + in.x;
        for (int i = 0; i < in.width; ++i) out[i] = line[i] & kColourBits;
    }
    displayfigure::RepairRead({dst->pixels, dst->width, dst->height}, PixelRect{p.dx, p.dy, p.w, p.h}, p.sx, p.sy);
}

// A piece of a bitmap read through shared memory: into the bitmap itself when it is the whole,
// otherwise into the pool's scratch image and copied over; false when it cannot be.
bool ReadShared(PixelBuffer* dst, int dx, int dy, int w, int h, int sx, int sy) {
    if (!xconn::HasShm() || !xconn::OnScreen({sx, sy, w, h})) return false;
    if (dx == 0 && dy == 0 && w == dst->width && h == dst->height) {
        if (!dst->image || !dst->segment ||
            !XShmGetImage(xconn::Dpy(), xconn::Root(), dst->image.get(), sx, sy, AllPlanes))
            return false;
        KeepColourBits(dst, 0, 0, w, h);
        displayfigure::RepairRead({dst->pixels, dst->width, dst->height}, PixelRect{0, 0, w, h}, sx, sy);
        return true;
    }
    XImage* piece = pixelpool::Scratch(w, h);
    if (!piece || !XShmGetImage(xconn::Dpy(), xconn::Root(), piece, sx, sy, AllPlanes)) return false;
    Land(dst, {dx, dy, w, h, sx, sy}, reinterpret_cast<std::uint32_t*>(piece->data));
    return true;
}

// Reads a screen rectangle into dst at (dx, dy); parts off the screen become black, and a read
// off the screen's edge is clipped first, since the server refuses it with BadMatch.
void ReadScreen(PixelBuffer* dst, int dx, int dy, int w, int h, int sx, int sy) {
    PixelSurface out{dst->pixels, dst->width, dst->height};
    // The source's frames lag the screen: an overlay shown or just taken down may be in them.
    if (ScreenSource* source = screensource::Current())
        if (source->Read(dst->pixels, dst->width, dx, dy, w, h, sx, sy)) {
            displayfigure::RepairRead(out, PixelRect{dx, dy, w, h}, sx, sy);
            return;
        }
    if (ReadShared(dst, dx, dy, w, h, sx, sy)) return;
    std::vector<std::uint32_t> black(static_cast<std::size_t>(std::max(0, w)), 0);
    for (int row = 0; row < h; ++row)
        CopyPixels(out, dx, dy + row, PixelSurface{black.data(), w, 1}, PixelRect{0, 0, w, 1});
    int x0 = std::max(sx, 0), y0 = std::max(sy, 0);
    int x1 = std::min(sx + w, xconn::ScreenWidth()), y1 = std::min(sy + h, xconn::ScreenHeight());
    if (x0 >= x1 || y0 >= y1) return;
    std::uint32_t* corner = dst->pixels + static_cast<std::ptrdiff_t>(dy + (y0 - sy)) * dst->width + dx + (x0 - sx);
    if (!xconn::IsDirect32()) {
        if (nativeimage::ReadRoot(x0, y0, x1 - x0, y1 - y0, corner, dst->width))
            displayfigure::RepairRead(out, PixelRect{dx, dy, w, h}, sx, sy);
        return;
    }
    xown::Image img(rootcopy::GetImage(x0, y0, x1 - x0, y1 - y0));
    if (!img) return;
    for (int row = 0; row < y1 - y0; ++row) {
        auto* line = reinterpret_cast<std::uint32_t*>(img->data + static_cast<std::size_t>(row) * img->bytes_per_line);
        std::memcpy(corner + static_cast<std::ptrdiff_t>(row) * dst->width, line, static_cast<std::size_t>(x1 - x0) * 4);
    }
    KeepColourBits(dst, dx + (x0 - sx), dy + (y0 - sy), x1 - x0, y1 - y0);
    displayfigure::RepairRead(out, PixelRect{dx, dy, w, h}, sx, sy);
}

// Several pieces of the screen: together in one round trip where shared memory allows, else
// one after another.
bool ReadScreenPieces(PixelBuffer* dst, const std::vector<screencopy::PieceRead>& pieces) {
    std::vector<PixelRect> rects;
    for (const screencopy::PieceRead& p : pieces)
        if (xconn::OnScreen({p.sx, p.sy, p.w, p.h})) rects.push_back({p.sx, p.sy, p.w, p.h});
    std::vector<std::uint32_t*> landed;
    if (pieces.size() > 1 && rects.size() == pieces.size() && xconn::HasShm() && xconn::IsDirect32() &&
        !screensource::Current() && sharedreads::Read(rects, &landed)) {
        for (std::size_t i = 0; i < pieces.size(); ++i) Land(dst, pieces[i], landed[i]);
        return true;
    }
    for (const screencopy::PieceRead& p : pieces) ReadScreen(dst, p.dx, p.dy, p.w, p.h, p.sx, p.sy);
    Display* dpy = xconn::Dpy();
    return LastKnownRequestProcessed(dpy) == NextRequest(dpy) - 1;
}

void PutToWindow(DeviceContext* dst, int x, int y, int w, int h, PixelBuffer* src, int sx, int sy) {
    Window win = nativewindow::DrawableClient(dst->window);
    nativewindow::ShownPicture* shown = nativewindow::Shown(dst->window);
    if (!win || !shown) return;
    const PixelRect part{sx, sy, w, h};
    bufferaccess::Read(src, part, bufferaccess::Look::Name);
    nativewindow::ShownPicture put{win, deferred::Name(src), x, y, w, h, sx, sy};
    // A notice over the picture is part of what is shown: another one, or none, is put again.
    ScreenSource* source = screensource::Current();
    std::string notice = source ? source->Notice() : std::string();
    if (!notice.empty() && put.content) put.content ^= std::hash<std::string>{}(notice) | 1u;
    if (put.content && put == *shown) {
        trace::Event("kept", {w, h});  // the window shows it already
        return;
    }
    bufferaccess::Read(src, part, bufferaccess::Look::Part);
    std::optional<screennotice::Notice> over;
    if (!notice.empty()) over.emplace(win, x, y, w, h, notice);
    Display* dpy = xconn::Dpy();
    displayfigure::Flush();
    damage::OwnPut(nativewindow::ClientOnRoot(dst->window));
    xown::Gc gc(XCreateGC(dpy, win, 0, nullptr));
    // A screen copy that wraps goes in its pieces, each to where it shows.
    for (const MemoryPieces::Piece& m : pixelpool::Pieces(src, {sx, sy, w, h})) {
        int mx = m.memory.x, my = m.memory.y, px = x + m.pictureX - sx, py = y + m.pictureY - sy;
        auto pw = static_cast<unsigned>(m.memory.width), ph = static_cast<unsigned>(m.memory.height);
        if (!src->image)
            nativeimage::Put(win, gc.get(), px, py, m.memory.width, m.memory.height,
                             src->pixels + static_cast<std::ptrdiff_t>(my) * src->width + mx, src->width);
        else if (src->segment && xconn::HasShm())
            XShmPutImage(dpy, win, gc.get(), src->image.get(), mx, my, px, py, pw, ph, False);
        else
            XPutImage(dpy, win, gc.get(), src->image.get(), mx, my, px, py, pw, ph);
    }
    gc.reset();
    if (over) over->Draw();
    // On its way before the handler returns; the shared pixels stay the server's until it
    // has handled the put.
    if (src->image && src->segment && xconn::HasShm()) pixelpool::PutSent();
    xconn::Flush();
    *shown = put;
    trace::Event("put", {w, h});
}

// The pixels an axis-parallel line covers with its end point left out; slanted lines are
// drawn on the root only.
PixelRect LineCover(CPoint from, CPoint to) {
    if (from.x == to.x && from.y != to.y)
        return {to.x, from.y < to.y ? from.y : to.y + 1, 1, from.y < to.y ? to.y - from.y : from.y - to.y};
    if (from.y == to.y && from.x != to.x)
        return {from.x < to.x ? from.x : to.x + 1, to.y, from.x < to.x ? to.x - from.x : from.x - to.x, 1};
    return {};
}

bool ClipToBuffer(const PixelBuffer* b, int* x, int* y, int* w, int* h, int* sx, int* sy) {
    int left = std::max(0, -*x), top = std::max(0, -*y);
    *x += left, *sx += left, *w -= left;
    *y += top, *sy += top, *h -= top;
    *w = std::min(*w, b->width - *x);
    *h = std::min(*h, b->height - *y);
    return *w > 0 && *h > 0;
}

// Surfaces and bitmaps are handles the program frees; the call that frees one takes it back
// into an owner first, so every path out of it lets go.
HDC Handed(std::unique_ptr<DeviceContext> dc) { return dc.release(); }

// The screen as the program sees it: the desktop's pixels where a scaled monitor makes them
// more than X's coordinates.
desktoppixels::Point ProgramScreen() { return screensource::Extent({xconn::ScreenWidth(), xconn::ScreenHeight()}); }

// A rectangle of the program's screen on X's.
CRect OnX(const CRect& r) {
    desktoppixels::Point from = screensource::ToX({r.left, r.top}), to = screensource::ToX({r.right, r.bottom});
    return {from.x, from.y, to.x, to.y};
}

}  // namespace

WindowImpl* GetDesktopWindow() { return nativewindow::Desktop(); }

HDC GetDC(WindowImpl* window) {
    if (!xconn::Dpy()) return nullptr;
    switch (nativewindow::KindOf(window)) {
        case nativewindow::Kind::Desktop: return Handed(std::make_unique<DeviceContext>(DcKind::Desktop));
        case nativewindow::Kind::Control: return Handed(std::make_unique<DeviceContext>(DcKind::Control, window));
        case nativewindow::Kind::Window: break;
    }
    return Handed(std::make_unique<DeviceContext>(DcKind::Window, window));
}

int ReleaseDC(WindowImpl*, HDC dc) {
    if (!dc) return 0;
    std::unique_ptr<DeviceContext> owned(dc);
    textdc::Release(dc);
    return 1;
}

HDC CreateDC(const char* driver, const char*, const char*, const void*) {
    if (!xconn::Dpy() || !driver || std::strcmp(driver, "DISPLAY") != 0) return nullptr;
    auto dc = std::make_unique<DeviceContext>(DcKind::WholeDisplay);
    displayfigure::Begin();
    return Handed(std::move(dc));
}

HDC CreateCompatibleDC(HDC) {
    if (!xconn::Dpy()) return nullptr;
    auto dc = std::make_unique<DeviceContext>(DcKind::Memory);
    dc->selected = &g_stockBitmap;
    return Handed(std::move(dc));
}

BOOL DeleteDC(HDC dc) {
    if (!dc) return FALSE;
    std::unique_ptr<DeviceContext> owned(dc);
    textdc::Release(dc);
    // The drawing goes to the server once something could see it, or not at all when the next
    // surface draws the same again.
    if (dc->kind == DcKind::WholeDisplay) displayfigure::End();
    if (dc->selected && !dc->selected->stock) dc->selected->selectedInto = nullptr;
    return TRUE;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    if (!dc) return nullptr;
    auto bitmap = std::make_unique<GdiObject>();
    bitmap->buffer = pixelpool::Acquire(std::max(0, width), std::max(0, height));
    return bitmap.release();
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    if (dc && object && object->font) return textdc::SelectFont(dc, object);
    if (!dc || !object || dc->kind != DcKind::Memory) return nullptr;
    if (!object->stock && object->selectedInto && object->selectedInto != dc) return nullptr;
    GdiObject* previous = dc->selected;
    if (previous && !previous->stock) previous->selectedInto = nullptr;
    dc->selected = object;
    if (!object->stock) object->selectedInto = dc;
    return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
    if (!object || object->stock || object->selectedInto || object->fontUsers > 0) return FALSE;
    std::unique_ptr<GdiObject> owned(object);
    return TRUE;
}

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD) {
    if (!dst || !src || w <= 0 || h <= 0) return FALSE;
    if (src->kind == DcKind::Desktop && dst->kind == DcKind::Memory) {
        PixelBuffer* b = BufferOf(dst);
        if (!b || !ClipToBuffer(b, &x, &y, &w, &h, &sx, &sy)) return FALSE;
        trace::Event("grab", {sx, sy, w, h});
        displayfigure::Flush();
        const bool whole = x == 0 && y == 0 && w == b->width && h == b->height;
        bufferaccess::Write(b, {x, y, w, h}, whole ? bufferaccess::Writer::ScreenCopy : bufferaccess::Writer::Drawing);
        if (whole)
            screencopy::Copy(b, sx, sy, ReadScreenPieces);
        else
            ReadScreen(b, x, y, w, h, sx, sy);
        return TRUE;
    }
    if (src->kind == DcKind::Memory && dst->kind == DcKind::Window) {
        PixelBuffer* b = BufferOf(src);
        if (!b || !ClipToBuffer(b, &sx, &sy, &w, &h, &x, &y)) return FALSE;
        PutToWindow(dst, x, y, w, h, b, sx, sy);
        return TRUE;
    }
    if (src->kind == DcKind::Memory && dst->kind == DcKind::Memory) {
        CopyPixels(SurfaceToChange(dst), x, y, SurfaceOf(src), PixelRect{sx, sy, w, h});
        return TRUE;
    }
    return FALSE;
}

BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD) {
    if (!dst || !src || dst->kind != DcKind::Memory || src->kind != DcKind::Memory) return FALSE;
    PixelBuffer* to = BufferOf(dst);
    PixelBuffer* from = BufferOf(src);
    if (to && from && x == 0 && y == 0 && w == to->width && h == to->height &&
        deferred::Stretch(to, from, PixelRect{sx, sy, sw, sh}))
        return TRUE;
    PixelSurface out = SurfaceToDraw(dst, x, y, w, h);
    if (!out.pixels) return FALSE;
    StretchPixels(out, PixelRect{x, y, w, h}, SurfaceOf(src), PixelRect{sx, sy, sw, sh});
    return TRUE;
}

BOOL DrawFocusRect(HDC dc, const CRect* asked) {
    if (!dc || !asked || dc->kind != DcKind::WholeDisplay || asked->IsRectEmpty()) return FALSE;
    CRect mapped = OnX(*asked);
    const CRect* r = &mapped;
    // Four strips that never overlap, so no corner pixel is inverted twice.
    int w = r->Width(), h = r->Height();
    XRectangle strips[4];
    int n = 0;
    strips[n++] = {static_cast<short>(r->left), static_cast<short>(r->top), static_cast<unsigned short>(w), 1};
    if (h > 1)
        strips[n++] = {static_cast<short>(r->left), static_cast<short>(r->bottom - 1), static_cast<unsigned short>(w), 1};
    if (h > 2) {
        strips[n++] = {static_cast<short>(r->left), static_cast<short>(r->top + 1), 1, static_cast<unsigned short>(h - 2)};
        if (w > 1)
            strips[n++] = {static_cast<short>(r->right - 1), static_cast<short>(r->top + 1), 1,
                           static_cast<unsigned short>(h - 2)};
    }
    for (int i = 0; i < n; ++i) displayfigure::Add(PixelRect{strips[i].x, strips[i].y, strips[i].width, strips[i].height}, true);
    return TRUE;
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
    if (!dc || dc->kind != DcKind::WholeDisplay) return 0;
    CRect onX = OnX(CRect{left, top, right, bottom});
    left = onX.left, top = onX.top, right = onX.right, bottom = onX.bottom;
    int sw = xconn::ScreenWidth(), sh = xconn::ScreenHeight();
    left = std::clamp(left, 0, sw), right = std::clamp(right, left, sw);
    top = std::clamp(top, 0, sh), bottom = std::clamp(bottom, top, sh);
    displayfigure::SetSpared(PixelRect{left, top, right - left, bottom - top});
    bool all = left == 0 && top == 0 && right == sw && bottom == sh;
    return all ? 1 : 3;  // none left, or a complex region
}

int SetROP2(HDC dc, int mode) {
    if (!dc) return 0;
    int previous = dc->rop2;
    dc->rop2 = mode;
    return previous;
}

BOOL MoveToEx(HDC dc, int x, int y, CPoint* previous) {
    if (!dc) return FALSE;
    if (previous) *previous = dc->position;
    dc->position = {x, y};
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
    if (!dc) return FALSE;
    CPoint from = dc->position;
    dc->position = {x, y};
    if (dc->kind == DcKind::WholeDisplay) {
        // Only inverting lines are drawn on the screen; a copy-pen line there has no use here.
        if (dc->rop2 != R2_NOT) return TRUE;
        desktoppixels::Point a = screensource::ToX({from.x, from.y}), b = screensource::ToX({x, y});
        from = {a.x, a.y}, x = b.x, y = b.y;
        displayfigure::Add(LineCover(from, {x, y}), false);
        return TRUE;
    }
    if (dc->kind == DcKind::Memory) {
        if (PixelBuffer* b = BufferOf(dc); b && deferred::Line(b, from.x, from.y, x, y, dc->rop2 == R2_NOT, 0))
            return TRUE;
        DrawPixelLine(SurfaceToChange(dc), from.x, from.y, x, y, dc->rop2 == R2_NOT, 0);
        return TRUE;
    }
    return FALSE;
}

BOOL GdiFlush() {
    displayfigure::Flush();
    return TRUE;
}

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN: return xconn::Dpy() ? ProgramScreen().x : 0;
        case SM_CYSCREEN: return xconn::Dpy() ? ProgramScreen().y : 0;
        case SM_CXICON:
        case SM_CYICON: return 32;
        default: return 0;
    }
}

CRect GetPrimaryDisplayRect() {
    monitors::Area a = monitors::Primary();
    desktoppixels::Point from = screensource::FromX({a.x, a.y}), to = screensource::FromX({a.x + a.width, a.y + a.height});
    return {from.x, from.y, to.x, to.y};
}

BOOL GetCursorPos(CPoint* point) {
    if (!point || !xconn::Dpy()) return FALSE;
    Window root, child;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(xconn::Dpy(), xconn::Root(), &root, &child, &rx, &ry, &wx, &wy, &mask)) return FALSE;
    // A capture right after, in the same handler, needs no round trip of its own.
    xconn::NoteReply();
    screencopy::PointerAsked();
    // X, or a cast's frames where they saw the pointer move since (over the desktop's own windows).
    desktoppixels::Point p = screensource::Pointer(screensource::FromX({rx, ry}));
    *point = {p.x, p.y};
    return TRUE;
}

const std::uint32_t* BitmapPixels(HBITMAP bitmap, int* width, int* height) {
    PixelBuffer* b = bitmap ? bitmap->buffer.get() : nullptr;
    *width = b ? b->width : 0;
    *height = b ? b->height : 0;
    return bufferaccess::Read(b, {0, 0, *width, *height}, bufferaccess::Look::Everything).pixels;
}
