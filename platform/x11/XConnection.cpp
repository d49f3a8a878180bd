#include "platform/x11/XConnection.h"

#include <unistd.h>

#include <bit>

namespace xconn {
namespace {

Display* g_dpy = nullptr;
bool g_shm = false;
unsigned long g_errors = 0;

int RecordError(Display*, XErrorEvent*) {
    ++g_errors;
    return 0;
}

// A lost connection cannot be carried on; leave without a core dump.
int ConnectionLost(Display*) {
    _exit(1);
}

}  // namespace

bool Open() {
    if (g_dpy) return true;
    g_dpy = XOpenDisplay(nullptr);
    if (!g_dpy) return false;
    XSetErrorHandler(RecordError);
    XSetIOErrorHandler(ConnectionLost);
    g_shm = XShmQueryExtension(g_dpy);
    return true;
}

void Close() {
    if (g_dpy) XCloseDisplay(g_dpy);
    g_dpy = nullptr;
}

Display* Dpy() { return g_dpy; }
Window Root() { return DefaultRootWindow(g_dpy); }
int ScreenWidth() { return DisplayWidth(g_dpy, DefaultScreen(g_dpy)); }
int ScreenHeight() { return DisplayHeight(g_dpy, DefaultScreen(g_dpy)); }
Visual* RootVisual() { return DefaultVisual(g_dpy, DefaultScreen(g_dpy)); }
int RootDepth() { return DefaultDepth(g_dpy, DefaultScreen(g_dpy)); }
bool HasShm() { return g_shm; }
void DisableShm() { g_shm = false; }

const PixelFormat& ScreenFormat() {
    static const PixelFormat format = [] {
        Visual* v = RootVisual();
        return PixelFormat(static_cast<std::uint32_t>(v->red_mask), static_cast<std::uint32_t>(v->green_mask),
                           static_cast<std::uint32_t>(v->blue_mask));
    }();
    return format;
}

int ScreenBitsPerPixel() {
    static const int bits = [] {
        int count = 0;
        XPixmapFormatValues* formats = XListPixmapFormats(g_dpy, &count);
        int found = 0;
        for (int i = 0; i < count; ++i)
            if (formats[i].depth == RootDepth()) found = formats[i].bits_per_pixel;
        if (formats) XFree(formats);
        return found;
    }();
    return bits;
}

bool IsDirect32() {
    static const bool direct = ScreenFormat().Identity() && ScreenBitsPerPixel() == 32 &&
                               ImageByteOrder(g_dpy) == (std::endian::native == std::endian::little ? LSBFirst : MSBFirst);
    return direct;
}

const char* WhyUnsupported() {
    int cls = RootVisual()->c_class;
    // Colour-mapped screens (8 bits and less) get no painting from the widget toolkit either.
    if (cls != TrueColor && cls != DirectColor) return "its visual is colour-mapped, not TrueColor or DirectColor";
    if (!ScreenFormat().Valid()) return "its visual's colour masks are not contiguous channels";
    if (ScreenBitsPerPixel() != 16 && ScreenBitsPerPixel() != 32) return "its pixels are neither 16 nor 32 bits wide";
    return "";
}

unsigned long ErrorCount() { return g_errors; }

}  // namespace xconn
