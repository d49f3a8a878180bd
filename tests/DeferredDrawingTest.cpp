// A stretch the layer leaves undone until its pixels are needed: whatever happens to its
// source, or to it, in between, the pixels come out as if it had been done at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "imaging/ScreenGrab.h"
#include "platform/Gdi.h"
#include "tests/support/LayerTest.h"
#include "tests/support/Scribbler.h"
#include "tests/support/XSession.h"

// Last: Xlib's macros would break the headers above.
#include "platform/x11/PixelBuffer.h"
#include "platform/x11/XConnection.h"

namespace {

using Pixels = std::vector<std::uint32_t>;

// Rows lie one after another with no padding, so pixel (x, y) is at y * width + x. Nothing checks
// the range; callers stay inside width and height.
struct Picture {
    int width = 0, height = 0;
    Pixels pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The words are copied out, so later drawing on the bitmap, or deleting it, cannot change the
// picture returned.
Picture Read(HBITMAP b) {
    Picture p;
    const std::uint32_t* data = BitmapPixels(b, &p.width, &p.height);
    p.pixels.assign(data, data + static_cast<std::size_t>(p.width) * p.height);
    return p;
}

// Column x of the result takes source column sx + x * sw / w, rows likewise.
Picture Stretched(const Picture& src, int sx, int sy, int sw, int sh, int w, int h) {
    Picture out{w, h, Pixels(static_cast<std::size_t>(w) * h)};
    // Multiplying before dividing rounds just once. With sx 50, sw 100 and w 400, columns 0 to 3
    // take source column 50 and column 399 takes 50 + 39900 / 400 = 149.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.pixels[static_cast<std::size_t>(y) * w + x] = src.at(sx + x * sw / w, sy + y * sh / h);
    return out;
}

// A black column x from the top, the end point left out.
void ColumnLine(Picture& p, int x, int length) {
    // Sets rows 0 to length - 1, the pixels LineTo covers from (x, 0) to (x, length). Nothing
    // clips here, so length must not exceed the height.
    for (int y = 0; y < length; ++y) p.pixels[static_cast<std::size_t>(y) * p.width + x] = 0;
}

// A memory surface over a bitmap for the length of one call.
void With(HBITMAP b, const std::function<void(HDC)>& draw) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    draw(dc);
    // The old bitmap goes back first: GDI does not delete a bitmap that is still selected into a
    // surface, and the test deletes its bitmaps later.
    SelectObject(dc, old);
    DeleteDC(dc);
}

// Draws with the pen a new surface starts with, black and one pixel wide, which is what ColumnLine
// models.
void Line(HBITMAP b, int x, int length) {
    With(b, [&](HDC dc) {
        MoveToEx(dc, x, 0, nullptr);
        LineTo(dc, x, length);
    });
}

// Both surfaces are gone when this returns, so a stretch still undone by then cannot lean on them.
// The two bitmaps must differ, since GDI lets a bitmap be selected into one surface at a time.
void Stretch(HBITMAP to, int w, int h, HBITMAP from, int sx, int sy, int sw, int sh) {
    With(to, [&](HDC out) { With(from, [&](HDC in) { StretchBlt(out, 0, 0, w, h, in, sx, sy, sw, sh, SRCCOPY); }); });
}

using DeferredDrawingTest = testx::LayerTest;

// Each case stretches a fresh copy of the screen, lets one event happen, and only then compares
// the result with a model worked out from the source as it was before the stretch.
TEST_F(DeferredDrawingTest, AStretchComesOutAsIfDoneAtOnce) {
    const CRect area{100, 80, 300, 230};  // 200 x 150
    // The part read, columns 50 to 149 and rows 40 to 114, lies inside the 200 x 150 copy and is
    // enlarged four times each way.
    const int w = 400, h = 300, sx = 50, sy = 40, sw = 100, sh = 75;
    enum class Then { Nothing, LineOnZoom, LineOnSource, SourceLetGo, SourceCopiedAgain, ZoomCopiedThenLined, StretchedAgain };
    struct Case {
        const char* why;
        Then then;
    };
    const Case cases[] = {
        {"looked at at once", Then::Nothing},
        {"a line drawn on the result is part of it", Then::LineOnZoom},
        {"a line drawn on the source after does not reach the result", Then::LineOnSource},
        {"the source let go and its memory taken by the next copy", Then::SourceLetGo},
        {"the source copied again from a changed screen", Then::SourceCopiedAgain},
        {"the result copied before a line on it: the copy has no line", Then::ZoomCopiedThenLined},
        {"stretched again from elsewhere: the second stretch counts", Then::StretchedAgain},
    };
    testx::Scribbler others(3);
    for (const Case& c : cases) {
        HBITMAP source = CopyScreenArea(area);
        const Picture before = Read(source);
        HDC screen = GetDC(GetDesktopWindow());
        HBITMAP zoom = CreateCompatibleBitmap(screen, w, h);
        HBITMAP third = CreateCompatibleBitmap(screen, w, h);
        Stretch(zoom, w, h, source, sx, sy, sw, sh);
        Picture want = Stretched(before, sx, sy, sw, sh, w, h);
        Picture wantThird;
        switch (c.then) {
            case Then::Nothing: break;
            case Then::LineOnZoom:
                Line(zoom, 8, h);
                ColumnLine(want, 8, h);
                break;
            // Column 60 lies in the stretched part, so a stretch done too late would show the line
            // at result columns 40 to 43.
            case Then::LineOnSource: Line(source, 60, 100); break;
            case Then::SourceLetGo:
                DeleteObject(source);
                x_->paintRootPattern();
                others.fillRect({area.left + 40, area.top + 30, 90, 70}, 0x3399CC);
                // The new copy has the same size but is shifted by 5 and 3, so its pixels differ
                // from the old ones. It takes over the variable, and the clean-up below deletes
                // it.
                source = CopyScreenArea({area.left + 5, area.top + 3, area.right + 5, area.bottom + 3});
                break;
            case Then::SourceCopiedAgain:
                others.fillRect({area.left + 40, area.top + 30, 90, 70}, 0xCC9933);
                // Here the same bitmap is overwritten in place, unlike the case above, where it is
                // deleted and replaced.
                With(source, [&](HDC dc) { BitBlt(dc, 0, 0, area.Width(), area.Height(), screen, area.left, area.top, SRCCOPY); });
                break;
            case Then::ZoomCopiedThenLined:
                With(third, [&](HDC out) { With(zoom, [&](HDC in) { BitBlt(out, 0, 0, w, h, in, 0, 0, SRCCOPY); }); });
                // Saved before the line is added to want, because the third bitmap was copied
                // before the line was drawn.
                wantThird = want;
                Line(zoom, 12, h);
                ColumnLine(want, 12, h);
                break;
            case Then::StretchedAgain:
                Stretch(zoom, w, h, source, 0, 0, sw, sh);
                want = Stretched(before, 0, 0, sw, sh, w, h);
                break;
        }
        // The test itself reads the result here for the first time. Reading it before the event
        // would ask for the pixels early and leave nothing undone for the event to disturb.
        EXPECT_EQ(Read(zoom).pixels, want.pixels) << c.why;
        if (!wantThird.pixels.empty()) {
            EXPECT_EQ(Read(third).pixels, wantThird.pixels) << c.why;
        }
        DeleteObject(third);
        DeleteObject(zoom);
        DeleteObject(source);
        ReleaseDC(GetDesktopWindow(), screen);
        // Some events paint over the screen; the pattern is put back so that the next case copies
        // a fresh one.
        x_->paintRootPattern();
    }
}

}  // namespace
