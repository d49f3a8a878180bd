/*
 * Shows a text in a filled box, centred in a given rectangle of a window. The constructor loads
 * the font, breaks the text into lines and sizes the box from their widths; Draw paints from these
 * results alone, so it can be repeated. When the constructor gives up early, font_ stays empty and
 * Draw does nothing.
 */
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

int Width(XFontStruct* font, const std::string& s) { return XTextWidth(font, s.data(), static_cast<int>(s.size())); }

// The text's lines, each broken between words to fit maxWidth where it can be.
std::vector<std::string> Lines(XFontStruct* font, const std::string& text, int maxWidth) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // With <=, a text ending in a newline still yields its last, empty line: "a\n" gives "a" and
    // "".
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line;
        std::size_t at = start;
        while (at < end) {
            std::size_t space = text.find(' ', at);
            // The next space may lie in a later line; the word then ends at this line's end.
            if (space == std::string::npos || space > end) space = end;
            std::string word = text.substr(at, space - at);
            std::string longer = line.empty() ? word : line + " " + word;
            // A line with nothing on it yet is not broken, so a word wider than maxWidth stands
            // whole on its own line.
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

// Needs the display still open, so a Notice has to go before the connection does.
void FontFree::operator()(XFontStruct* f) const { XFreeFont(xconn::Dpy(), f); }

Notice::Notice(unsigned long window, int x, int y, int width, int height, const std::string& text)
    : window_(window) {
    Display* dpy = xconn::Dpy();
    if (!dpy || !window || width <= 0 || height <= 0 || text.empty()) return;
    // Every X server has "fixed" built in; the notice is rare, so it is not kept.
    font_.reset(XLoadQueryFont(dpy, "fixed"));
    if (!font_) return;
    lines_ = Lines(font_.get(), text, width - 2 * kPadding);
    int textWidth = 0;
    for (const std::string& l : lines_) textWidth = std::max(textWidth, Width(font_.get(), l));
    box_.width = std::min(width, textWidth + 2 * kPadding);
    box_.height = std::min(height, static_cast<int>(lines_.size()) * LineHeight() + 2 * kPadding);
    // A text 100 wide in an area 300 wide makes a box of 116, which starts 92 in from x.
    box_.x = x + (width - box_.width) / 2;
    box_.y = y + (height - box_.height) / 2;
}

// Only valid once font_ is loaded.
int Notice::LineHeight() const { return font_->ascent + font_->descent + kLeading; }

void Notice::Draw() const {
    if (!font_) return;
    Display* dpy = xconn::Dpy();
    const PixelFormat& f = xconn::ScreenFormat();
    XGCValues v{};
    v.font = font_->fid;
    v.foreground = f.ToNative(kBox);
    xown::Gc gc(XCreateGC(dpy, window_, GCFont | GCForeground, &v));
    XRectangle clip{static_cast<short>(box_.x), static_cast<short>(box_.y), static_cast<unsigned short>(box_.width),
                    static_cast<unsigned short>(box_.height)};
    // The box may have been cut down to the area, so lines too long or too many for it are clipped
    // at its edge.
    XSetClipRectangles(dpy, gc.get(), 0, 0, &clip, 1, Unsorted);
    XFillRectangle(dpy, window_, gc.get(), box_.x, box_.y, static_cast<unsigned>(box_.width),
                   static_cast<unsigned>(box_.height));
    XSetForeground(dpy, gc.get(), f.ToNative(kText));
    // XDrawString places text by its baseline, so the first line starts one ascent below the
    // padding.
    int ly = box_.y + kPadding + font_->ascent;
    for (const std::string& l : lines_) {
        int lw = Width(font_.get(), l);
        // For a line wider than the box the offset is negative, and the clip takes the same from
        // both ends.
        XDrawString(dpy, window_, gc.get(), box_.x + (box_.width - lw) / 2, ly, l.data(), static_cast<int>(l.size()));
        ly += LineHeight();
    }
}

}  // namespace screennotice
