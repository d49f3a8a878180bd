#include "platform/x11/SharedReads.h"

#include <cstdlib>
#include <memory>

#include "platform/x11/PixelBuffer.h"
#include "platform/x11/XConnection.h"

// After the layer's headers, whose names Xlib's would shadow.
#include <X11/Xlib-xcb.h>
#include <xcb/shm.h>

namespace sharedreads {
namespace {

struct ReplyFree {
    void operator()(void* p) const { std::free(p); }
};

std::size_t PixelsOf(const PixelRect& r) { return static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height); }

}  // namespace

bool Read(const std::vector<PixelRect>& rects, std::vector<std::uint32_t*>* landed) {
    Display* dpy = xconn::Dpy();
    std::size_t total = 0;
    for (const PixelRect& r : rects) total += PixelsOf(r);
    if (!dpy || total == 0 || total > static_cast<std::size_t>(1) << 30) return false;
    // One long row: each rectangle's rows lie packed at its offset.
    XImage* scratch = pixelpool::Scratch(static_cast<int>(total), 1);
    auto* segment = scratch ? reinterpret_cast<XShmSegmentInfo*>(scratch->obdata) : nullptr;
    xcb_connection_t* c = XGetXCBConnection(dpy);
    if (!segment || !c) return false;
    std::vector<xcb_shm_get_image_cookie_t> cookies;
    std::size_t offset = 0;
    for (const PixelRect& r : rects) {
        cookies.push_back(xcb_shm_get_image(c, static_cast<xcb_drawable_t>(xconn::Root()), static_cast<std::int16_t>(r.x),
                                            static_cast<std::int16_t>(r.y), static_cast<std::uint16_t>(r.width),
                                            static_cast<std::uint16_t>(r.height), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                            static_cast<xcb_shm_seg_t>(segment->shmseg), static_cast<std::uint32_t>(offset * 4)));
        offset += PixelsOf(r);
    }
    xcb_flush(c);
    // Every reply is taken, also after a failure, so none is left for XCB to hold.
    bool ok = true;
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        xcb_generic_error_t* error = nullptr;
        std::unique_ptr<xcb_shm_get_image_reply_t, ReplyFree> reply(xcb_shm_get_image_reply(c, cookies[i], &error));
        std::unique_ptr<xcb_generic_error_t, ReplyFree> owned(error);
        if (error) xconn::Refused(error->error_code, error->major_code, error->minor_code, error->resource_id);
        ok = ok && reply && !error && reply->size == PixelsOf(rects[i]) * 4;
    }
    // The waits read events into XCB's queue behind Xlib's back; Xlib's next look at the
    // connection takes them.
    xconn::NoteReadOutsideXlib();
    if (!ok) return false;
    landed->clear();
    offset = 0;
    for (const PixelRect& r : rects) {
        landed->push_back(reinterpret_cast<std::uint32_t*>(scratch->data) + offset);
        offset += PixelsOf(r);
    }
    return true;
}

}  // namespace sharedreads
