/*
 * Converts between the screen's native pixels and 0x00RRGGBB on the client side, row by row, using
 * the format xconn reports. ReadRoot takes an image from rootcopy and unpacks it; Put packs the
 * caller's pixels into a fresh image and sends that to the window. Both hold the image in an
 * owning pointer, so it is destroyed on return.
 */
#include "platform/x11/NativeImage.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/x11/RootCopy.h"

namespace nativeimage {
namespace {

struct ImageDeleter {
    void operator()(XImage* image) const { XDestroyImage(image); }
};
using ImagePtr = std::unique_ptr<XImage, ImageDeleter>;

int HostOrder() { return std::endian::native == std::endian::little ? LSBFirst : MSBFirst; }

// Widened before multiplying, so a large image's offset does not overflow int.
char* RowOf(const XImage* image, int row) { return image->data + static_cast<std::ptrdiff_t>(row) * image->bytes_per_line; }

// Rows of 16 or 32 bits in our own byte order are read as arrays; anything else pixel by pixel.
void RowToRgb(XImage* image, int row, int n, std::uint32_t* out) {
    const PixelFormat& f = xconn::ScreenFormat();
    bool host = image->byte_order == HostOrder();
    if (host && image->bits_per_pixel == 16) {
        const char* p = RowOf(image, row);
        for (int i = 0; i < n; ++i) {
            std::uint16_t v;
            // Copying the bytes avoids alignment and aliasing trouble in a char buffer.
            std::memcpy(&v, p + 2 * i, 2);
            out[i] = f.ToRgb(v);
        }
    } else if (host && image->bits_per_pixel == 32) {
        const char* p = RowOf(image, row);
        for (int i = 0; i < n; ++i) {
            std::uint32_t v;
            std::memcpy(&v, p + 4 * i, 4);
            out[i] = f.ToRgb(v);
        }
    } else {
        // XGetPixel allows for the image's own byte order and pixel size, at the cost of a call
        // per pixel.
        for (int i = 0; i < n; ++i) out[i] = f.ToRgb(static_cast<std::uint32_t>(XGetPixel(image, i, row)));
    }
}

// Values are stored in host byte order, so the image's byte_order must say the same before it is
// sent.
void RowFromRgb(XImage* image, int row, int n, const std::uint32_t* in) {
    const PixelFormat& f = xconn::ScreenFormat();
    char* p = RowOf(image, row);
    // Only screens of 16 or 32 bits a pixel are served.
    if (image->bits_per_pixel == 16) {
        for (int i = 0; i < n; ++i) {
            auto v = static_cast<std::uint16_t>(f.ToNative(in[i]));
            std::memcpy(p + 2 * i, &v, 2);
        }
    } else {
        for (int i = 0; i < n; ++i) {
            std::uint32_t v = f.ToNative(in[i]);
            std::memcpy(p + 4 * i, &v, 4);
        }
    }
}

}  // namespace

bool ReadRoot(int x, int y, int w, int h, std::uint32_t* out, int stride) {
    ImagePtr image(rootcopy::GetImage(x, y, w, h));
    // On failure `out` is left untouched.
    if (!image) return false;
    for (int row = 0; row < h; ++row) RowToRgb(image.get(), row, w, out + static_cast<std::ptrdiff_t>(row) * stride);
    return true;
}

void Put(Window window, GC gc, int x, int y, int w, int h, const std::uint32_t* rgb, int stride) {
    Display* dpy = xconn::Dpy();
    int bpp = xconn::ScreenBitsPerPixel();
    // Rounds up to whole 4-byte units, matching the pad of 32 given to XCreateImage: three 16-bit
    // pixels take 6 bytes, and (6 + 3) & ~3 gives 8.
    int bytesPerLine = (w * bpp / 8 + 3) & ~3;
    // XDestroyImage frees the data with free().
    char* data = static_cast<char*>(std::malloc(static_cast<std::size_t>(bytesPerLine) * h));
    if (!data) return;
    XImage* raw = XCreateImage(dpy, xconn::RootVisual(), static_cast<unsigned>(xconn::RootDepth()), ZPixmap, 0, data,
                               static_cast<unsigned>(w), static_cast<unsigned>(h), 32, bytesPerLine);
    // No image owns the buffer yet, so it is freed by hand here; afterwards ImagePtr frees both.
    if (!raw) {
        std::free(data);
        return;
    }
    ImagePtr image(raw);
    // Written in our own byte order; Xlib swaps on the way if the server's is the other.
    image->byte_order = HostOrder();
    for (int row = 0; row < h; ++row) RowFromRgb(image.get(), row, w, rgb + static_cast<std::ptrdiff_t>(row) * stride);
    // Xlib copies the pixels out during this call, so the image may be destroyed straight after.
    XPutImage(dpy, window, gc, image.get(), 0, 0, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
}

}  // namespace nativeimage
