// What the X11 surfaces ask of a window the Qt backend made. Private to platform/.
#pragma once

struct WindowImpl;

namespace nativewindow {

enum class Kind { Desktop, Control, Window };

// The stand-in for the whole screen, which GetDesktopWindow hands out.
WindowImpl* Desktop();
// A null window is the desktop.
Kind KindOf(const WindowImpl* window);
// The native window of the client area when drawing into it would reach the screen now, else 0.
unsigned long DrawableClient(const WindowImpl* window);

}  // namespace nativewindow
