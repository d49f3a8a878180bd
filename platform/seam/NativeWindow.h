// What the X11 surfaces ask of a window the Qt backend made. Private to platform/.
#pragma once

#include <cstdint>

#include "platform/PixelOps.h"

struct WindowImpl;

namespace nativewindow {

enum class Kind { Desktop, Control, Window };

// The stand-in for the whole screen, which GetDesktopWindow hands out.
WindowImpl* Desktop();
// A null window is the desktop.
Kind KindOf(const WindowImpl* window);
// The native window of the client area when drawing into it would reach the screen now, else 0.
unsigned long DrawableClient(const WindowImpl* window);

// Where the client area lies on the root, in its pixels, as the toolkit last heard; empty for a
// window without one.
PixelRect ClientOnRoot(const WindowImpl* window);

// The picture the surfaces last put into a client area, and where, so that the same is not put
// again; the Qt backend clears it whenever the server may have lost the client area's pixels.
struct ShownPicture {
    unsigned long window = 0;
    std::uint64_t content = 0;  // the picture's name; 0 for none
    int x = 0, y = 0, width = 0, height = 0, sx = 0, sy = 0;
    friend bool operator==(const ShownPicture&, const ShownPicture&) = default;
};
// The record of a window that has a client area, else nullptr.
ShownPicture* Shown(WindowImpl* window);

}  // namespace nativewindow
