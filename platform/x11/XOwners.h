// Owners for X resources made on the layer's connection, so that every exit path frees them.
// Include this only in .cpp files, after any Qt header.
#pragma once

#include <memory>
#include <type_traits>

#include "platform/x11/XConnection.h"

namespace xown {

// What Xlib hands out to be given back with XFree: property data, lists of windows.
struct XFreeData {
    void operator()(void* p) const {
        if (p) XFree(p);
    }
};
template <typename T>
using Data = std::unique_ptr<T, XFreeData>;

struct GcFree {
    void operator()(GC gc) const { XFreeGC(xconn::Dpy(), gc); }
};
using Gc = std::unique_ptr<std::remove_pointer_t<GC>, GcFree>;

struct ImageFree {
    void operator()(XImage* image) const { XDestroyImage(image); }
};
// An image with its own pixels, as XGetImage returns it.
using Image = std::unique_ptr<XImage, ImageFree>;

// An image over pixels that belong to someone else: freeing it leaves the pixels alone.
struct ImageHeaderFree {
    void operator()(XImage* image) const {
        image->data = nullptr;
        image->obdata = nullptr;
        XDestroyImage(image);
    }
};
using ImageHeader = std::unique_ptr<XImage, ImageHeaderFree>;

// A pixmap; X ids are numbers, not pointers, so it gets a class of its own.
class PixmapOwner {
public:
    PixmapOwner() = default;
    explicit PixmapOwner(::Pixmap id) : m_id(id) {}
    ~PixmapOwner() { Reset(); }
    PixmapOwner(PixmapOwner&& other) noexcept : m_id(other.m_id) { other.m_id = 0; }
    PixmapOwner& operator=(PixmapOwner&& other) noexcept {
        if (this != &other) {
            Reset();
            m_id = other.m_id;
            other.m_id = 0;
        }
        return *this;
    }
    ::Pixmap Get() const { return m_id; }

private:
    void Reset() {
        if (m_id && xconn::Dpy()) XFreePixmap(xconn::Dpy(), m_id);
        m_id = 0;
    }
    ::Pixmap m_id = 0;
};

}  // namespace xown
