// The clipboard on X11 through Qt: a bitmap becomes a QImage, which Qt offers to other clients
// as image/png, image/bmp and the other image types it can write. Qt serves the selection from
// the event loop, and at exit hands it to a clipboard manager if one runs.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/Clipboard.h"
#include "platform/Trace.h"

namespace {

struct Transaction {
    bool open = false;
    bool emptied = false;
    std::optional<QImage> image;
};

Transaction g_clipboard;

QImage ToImage(HBITMAP bitmap) {
    int w = 0, h = 0;
    const std::uint32_t* pixels = BitmapPixels(bitmap, &w, &h);
    if (!pixels || w <= 0 || h <= 0) return {};
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* in = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        auto* out = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        // RGB32 wants its unused byte at 0xff.
        for (int x = 0; x < w; ++x) out[x] = in[x] | 0xff000000u;
    }
    return image;
}

}  // namespace

BOOL OpenClipboard(CWnd*) {
    if (g_clipboard.open || !QGuiApplication::clipboard()) return FALSE;
    g_clipboard = Transaction{};
    g_clipboard.open = true;
    return TRUE;
}

BOOL EmptyClipboard() {
    if (!g_clipboard.open) return FALSE;
    g_clipboard.emptied = true;
    g_clipboard.image.reset();
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    if (format != CF_BITMAP || !data) return nullptr;
    auto bitmap = static_cast<HBITMAP>(data);
    QImage image = ToImage(bitmap);
    DeleteObject(bitmap);
    if (!g_clipboard.open || image.isNull()) return nullptr;
    g_clipboard.image = std::move(image);
    return data;
}

BOOL CloseClipboard() {
    if (!g_clipboard.open) return FALSE;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (g_clipboard.image) {
        trace::Event("clipboard", {g_clipboard.image->width(), g_clipboard.image->height()});
        clipboard->setImage(*g_clipboard.image);
    } else if (g_clipboard.emptied) {
        clipboard->clear();
    }
    g_clipboard = Transaction{};
    return TRUE;
}
