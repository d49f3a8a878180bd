// The windows the Qt backend makes, as the X11 surfaces see them.
#include "platform/seam/NativeWindow.h"

#include "platform/qt/DevicePixels.h"
#include "platform/qt/WindowImpl.h"
#include "platform/qt/Widgets.h"

namespace nativewindow {

WindowImpl* Desktop() {
    static WindowImpl desktop;
    desktop.desktop = true;
    return &desktop;
}

// Null counts as the desktop too, and the desktop flag is tested before the control one.
Kind KindOf(const WindowImpl* w) {
    if (!w || w->desktop) return Kind::Desktop;
    return w->control ? Kind::Control : Kind::Window;
}

// Returns 0 when there is nothing to draw on, so callers must check. The tests come before
// winId(), which would create a native window for a widget that has none.
unsigned long DrawableClient(const WindowImpl* w) {
    if (!w || !w->client || !w->top || !w->client->isVisible() || w->top->isMinimized()) return 0;
    if (!w->programPaints) return 0;
    return static_cast<unsigned long>(w->client->winId());
}

PixelRect ClientOnRoot(const WindowImpl* w) {
    if (!w || !w->client) return {};
    QRect g = devicepx::Global(w->client, QRect(w->client->mapToGlobal(QPoint(0, 0)), w->client->size()));
    return {g.x(), g.y(), g.width(), g.height()};
}

// Null for the desktop as well as for no window, so the result needs a check.
ShownPicture* Shown(WindowImpl* w) { return w && !w->desktop ? &w->shown : nullptr; }

}  // namespace nativewindow
