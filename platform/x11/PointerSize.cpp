#include "platform/seam/PointerSize.h"

#include <X11/Xlib.h>
#include <X11/Xcursor/Xcursor.h>

#include <memory>

#include "platform/x11/XConnection.h"

namespace pointersize {

int Desktop() {
    Display* dpy = xconn::Dpy();
    if (!dpy) return 0;
    // The size asked for is the theme's to round: at Xft.dpi 192 it is 42, and a theme with
    // pictures of 32 and 48 shows 48. The arrow's own picture says what the user sees.
    int asked = XcursorGetDefaultSize(dpy);
    std::unique_ptr<XcursorImage, decltype(&XcursorImageDestroy)> arrow(
        XcursorLibraryLoadImage("left_ptr", XcursorGetTheme(dpy), asked), XcursorImageDestroy);
    return arrow ? static_cast<int>(arrow->width) : asked;
}

}  // namespace pointersize
