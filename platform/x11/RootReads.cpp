#include "platform/x11/RootReads.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/x11/RootCopy.h"
#include "platform/x11/XConnection.h"

// After the layer's headers, whose names Xlib's would shadow.
#include <X11/Xlib-xcb.h>

namespace rootreads {
namespace {

struct ReplyFree {
    void operator()(void* p) const { std::free(p); }
};

// One row of a reply's pixels, of 16 or 32 bits, in the server's byte order.
void RowToRgb(const std::uint8_t* row, int n, int bytes, bool swap, std::uint32_t* out) {
    const PixelFormat& f = xconn::ScreenFormat();
    for (int i = 0; i < n; ++i) {
        std::uint32_t v = 0;
        if (bytes == 2) {
            std::uint16_t s;
            std::memcpy(&s, row + 2 * i, 2);
            v = swap ? static_cast<std::uint16_t>((s << 8) | (s >> 8)) : s;
        } else {
            std::memcpy(&v, row + 4 * i, 4);
            if (swap) v = (v << 24) | ((v << 8) & 0xFF0000u) | ((v >> 8) & 0xFF00u) | (v >> 24);
        }
        out[i] = f.ToRgb(v);
    }
}

}  // namespace

bool Read(const std::vector<PixelRect>& rects, std::vector<std::vector<std::uint32_t>>* out) {
    Display* dpy = xconn::Dpy();
    xcb_connection_t* c = dpy ? XGetXCBConnection(dpy) : nullptr;
    const int bytes = xconn::ScreenBitsPerPixel() / 8;
    if (!c || (bytes != 2 && bytes != 4)) return false;
    // Every request goes before any reply is awaited; XCB hands Xlib's queued requests over first.
    std::vector<xcb_get_image_cookie_t> cookies;
    // One scratch pixmap serves them all: the server takes each copy and its read in turn.
    for (const PixelRect& r : rects) {
        rootcopy::Source s = rootcopy::Copy(r);
        cookies.push_back(xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_drawable_t>(s.drawable),
                                        static_cast<std::int16_t>(s.x), static_cast<std::int16_t>(s.y),
                                        static_cast<std::uint16_t>(r.width), static_cast<std::uint16_t>(r.height), ~0u));
    }
    xcb_flush(c);
    const bool swap = (ImageByteOrder(dpy) == LSBFirst) != (std::endian::native == std::endian::little);
    bool ok = true;
    out->assign(rects.size(), {});
    // Every reply is taken, also after a failure, so none is left for XCB to hold.
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        xcb_generic_error_t* error = nullptr;
        std::unique_ptr<xcb_get_image_reply_t, ReplyFree> reply(xcb_get_image_reply(c, cookies[i], &error));
        std::unique_ptr<xcb_generic_error_t, ReplyFree> owned(error);
        if (error) xconn::Refused(error->error_code, error->major_code, error->minor_code, error->resource_id);
        const PixelRect& r = rects[i];
        if (!ok || !reply || error || r.height <= 0) {
            ok = false;
            continue;
        }
        const int length = xcb_get_image_data_length(reply.get());
        const int stride = length / r.height;
        if (stride < r.width * bytes) {
            ok = false;
            continue;
        }
        const std::uint8_t* data = xcb_get_image_data(reply.get());
        std::vector<std::uint32_t>& pixels = (*out)[i];
        pixels.resize(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height));
        for (int y = 0; y < r.height; ++y)
            RowToRgb(data + static_cast<std::ptrdiff_t>(y) * stride, r.width, bytes, swap,
                     pixels.data() + static_cast<std::ptrdiff_t>(y) * r.width);
    }
    // The waits read events into XCB's queue behind Xlib's back; Xlib's next look takes them.
    xconn::NoteReadOutsideXlib();
    return ok;
}

}  // namespace rootreads
