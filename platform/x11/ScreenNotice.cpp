#include "platform/x11/ScreenNotice.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/PixelFormat.h"
#include "platform/x11/XConnection.h"
#include "platform/x11/XOwners.h"

namespace screennotice {
namespace {

constexpr std::uint32_t kText = 0xFFFFFF, kBox = 0x303030;
constexpr int kPadding = 8, kLeading = 2;

struct FontFree {
    void operator()(XFontStruct* f) const { XFreeFont(xconn::Dpy(), f); }
};

int Width(XFontStruct* font, const std::string& s) { return XTextWidth(font, s.data(), static_cast<int>(s.size())); }

// The text's lines, each broken between words to fit maxWidth where it can be.
std::vector<std::string> Lines(XFontStruct* font, const std::string& text, int maxWidth) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line;
        std::size_t at = start;
        while (at < end) {
            std::size_t space = text.find(' ', at);
            if (space == std::string::npos || space > end) space = end;
            std::string word = text.substr(at, space - at);
            std::string longer = line.empty() ? word : line + " " + word;
            if (!line.empty() && Width(font, longer) > maxWidth) {
                lines.push_back(line);
                line = word;
            } else {
                line = longer;
            }
            at = space + 1;
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

}  // namespace

void Draw(unsigned long window, int x, int y, int width, int height, const std::string& text) {
    Display* dpy = xconn::Dpy();
    if (!dpy || !window || width <= 0 || height <= 0 || text.empty()) return;
    // Every X server has "fixed" built in; the notice is rare, so it is not kept.
    std::unique_ptr<XFontStruct, FontFree> font(XLoadQueryFont(dpy, "fixed"));
    if (!font) return;
    std::vector<std::string> lines = Lines(font.get(), text, width - 2 * kPadding);
    int lineHeight = font->ascent + font->descent + kLeading, textWidth = 0;
    for (const std::string& l : lines) textWidth = std::max(textWidth, Width(font.get(), l));
    int boxW = std::min(width, textWidth + 2 * kPadding);
    int boxH = std::min(height, static_cast<int>(lines.size()) * lineHeight + 2 * kPadding);
    int bx = x + (width - boxW) / 2, by = y + (height - boxH) / 2;
    const PixelFormat& f = xconn::ScreenFormat();
    XGCValues v{};
    v.font = font->fid;
    v.foreground = f.ToNative(kBox);
    xown::Gc gc(XCreateGC(dpy, window, GCFont | GCForeground, &v));
    XRectangle clip{static_cast<short>(bx), static_cast<short>(by), static_cast<unsigned short>(boxW),
                    static_cast<unsigned short>(boxH)};
    XSetClipRectangles(dpy, gc.get(), 0, 0, &clip, 1, Unsorted);
    XFillRectangle(dpy, window, gc.get(), bx, by, static_cast<unsigned>(boxW), static_cast<unsigned>(boxH));
    XSetForeground(dpy, gc.get(), f.ToNative(kText));
    int ly = by + kPadding + font->ascent;
    for (const std::string& l : lines) {
        int lw = Width(font.get(), l);
        XDrawString(dpy, window, gc.get(), bx + (boxW - lw) / 2, ly, l.data(), static_cast<int>(l.size()));
        ly += lineHeight;
    }
}

}  // namespace screennotice
