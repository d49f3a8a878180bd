// The clipboard on X11 through Qt: a bitmap becomes a PNG and a BMP file, which Qt offers to
// other clients as image/png and image/bmp. Qt serves the selection from the event loop, and at
// exit hands it to a clipboard manager if one runs. On a screen of 10-bit channels the PNG has
// 16 bits a channel, exactly what the screen showed, which every PNG reader takes; the BMP gets
// each channel's top 8 bits, as the program's own pictures have them.
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/Clipboard.h"
#include "platform/PixelFormat.h"
#include "platform/Trace.h"
#include "platform/qt/BackendState.h"
#include "platform/seam/ScreenFormat.h"

namespace {

qtbackend::ClipboardTransaction& Transaction() { return qtbackend::Get().clipboard; }

QByteArray Encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, format)) return {};
    return bytes;
}

QByteArray DeepPng(const std::uint32_t* pixels, int w, int h, const PixelFormat& format) {
    QImage image(w, h, QImage::Format_RGBX64);
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* in = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        auto* out = reinterpret_cast<QRgba64*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            PixelFormat::Rgb16 c = format.ToRgb16(in[x]);
            out[x] = QRgba64::fromRgba64(c.r, c.g, c.b, 0xFFFF);
        }
    }
    return Encoded(image, "PNG");
}

QImage ToImage(HBITMAP bitmap, QByteArray* deepPng) {
    int w = 0, h = 0;
    const std::uint32_t* pixels = BitmapPixels(bitmap, &w, &h);
    if (!pixels || w <= 0 || h <= 0) return {};
    if (const PixelFormat& format = screenformat::Current(); format.Deep()) *deepPng = DeepPng(pixels, w, h, format);
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* in = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        auto* out = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        // RGB32 wants its unused byte at 0xff.
        for (int x = 0; x < w; ++x) out[x] = in[x] | 0xff000000u;
    }
    return image;
}

// PNG and BMP, written once here, and nothing else: given the image, Qt would offer a dozen
// types and write each on request. A clipboard manager taking the copy at exit asks for every
// one while the program waits, and XPM alone takes most of a second for a screenful of colours;
// JPEG, ICO, XBM and the grey ones would not carry the pixels anyway.
QMimeData* Offer(const QImage& image, const QByteArray& deepPng) {
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), deepPng.isEmpty() ? Encoded(image, "PNG") : deepPng);
    data->setData(QStringLiteral("image/bmp"), Encoded(image, "BMP"));
    return data;
}

}  // namespace

BOOL OpenClipboard(CWnd*) {
    qtbackend::ClipboardTransaction& t = Transaction();
    if (t.open || !QGuiApplication::clipboard()) return FALSE;
    t = {};
    t.open = true;
    return TRUE;
}

BOOL EmptyClipboard() {
    qtbackend::ClipboardTransaction& t = Transaction();
    if (!t.open) return FALSE;
    t.emptied = true;
    t.image.reset();
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    if (format != CF_BITMAP || !data) return nullptr;
    auto bitmap = static_cast<HBITMAP>(data);
    QByteArray deepPng;
    QImage image = ToImage(bitmap, &deepPng);
    DeleteObject(bitmap);
    qtbackend::ClipboardTransaction& t = Transaction();
    if (!t.open || image.isNull()) return nullptr;
    t.image = std::move(image);
    t.deepPng = std::move(deepPng);
    return data;
}

BOOL CloseClipboard() {
    qtbackend::ClipboardTransaction& t = Transaction();
    if (!t.open) return FALSE;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (t.image) {
        trace::Event("clipboard", {t.image->width(), t.image->height()});
        clipboard->setMimeData(Offer(*t.image, t.deepPng));
    } else if (t.emptied) {
        clipboard->clear();
    }
    t = {};
    return TRUE;
}
