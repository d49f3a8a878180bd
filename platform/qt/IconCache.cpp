#include "platform/qt/IconCache.h"

#include <QBitmap>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/seam/PointerSize.h"

struct IconObject {
    QIcon icon;
};

namespace iconcache {

QImage ToImage(const PixelArt& art) {
    QImage image(art.width, art.height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Missing rows, a row cut short by its zero character and a key absent from the palette leave
    // pixels transparent. A match is made opaque: rgb 0x102030 is stored as 0xFF102030.
    for (int y = 0; y < art.height && y < static_cast<int>(art.rows.size()); ++y)
        for (int x = 0; x < art.width && art.rows[y][x]; ++x)
            for (const PaletteEntry& e : art.palette)
                if (e.key == art.rows[y][x]) image.setPixel(x, y, 0xFF000000u | e.rgb);
    return image;
}

// Works on QImage alone, not QPixmap, so the icon export tool can call it without a Qt application
// object.
std::vector<QImage> Images(const IconResource& icon) {
    std::vector<QImage> images;
    for (const EncodedImage& e : icon.encoded) {
        QImage image;
        if (image.loadFromData(e.bytes.data(), static_cast<int>(e.bytes.size()), "PNG") && image.width() == e.width &&
            image.height() == e.height)
            images.push_back(image.convertToFormat(QImage::Format_ARGB32));
    }
    for (const PixelArt& art : icon.images) images.push_back(ToImage(art));
    return images;
}

QIcon ToQIcon(HICON icon) { return icon ? icon->icon : QIcon(); }

QCursor ToQCursor(HCURSOR cursor) { return cursor ? cursor->cursor : QCursor(Qt::ArrowCursor); }

}  // namespace iconcache

HICON LoadIconResource(UINT id) {
    // Map nodes do not move as others are added, so pointers handed out earlier stay valid; the
    // map owns the objects.
    static std::map<UINT, IconObject> cache;
    if (auto it = cache.find(id); it != cache.end()) return &it->second;
    const IconResource* res = FindIconResource(id);
    if (!res) return nullptr;
    IconObject& obj = cache[id];
    // Every size goes in, so that the window manager finds each one it asks for.
    for (const QImage& image : iconcache::Images(*res)) obj.icon.addPixmap(QPixmap::fromImage(image));
    return &obj;
}

HCURSOR LoadCursorResource(UINT id) {
    static std::map<UINT, CursorObject> cache;
    if (auto it = cache.find(id); it != cache.end()) return &it->second;
    const CursorResource* res = FindCursorResource(id);
    if (!res) return nullptr;
    CursorObject& obj = cache[id];
    QImage image = iconcache::ToImage(res->image);
    int hotX = res->hotX, hotY = res->hotY;
    // On a scaled desktop the pointers grow, and this one grows with them to the arrow's size,
    // its hot spot with it; never below the size it is drawn at.
    int size = pointersize::Desktop();
    if (size > image.width()) {
        double scale = static_cast<double>(size) / image.width();
        image = image.scaled(size, static_cast<int>(std::lround(image.height() * scale)), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
        // The hot pixel's centre, scaled, names the new hot pixel.
        hotX = std::min(static_cast<int>((hotX + 0.5) * scale), image.width() - 1);
        hotY = std::min(static_cast<int>((hotY + 0.5) * scale), image.height() - 1);
    }
    obj.cursor = QCursor(QPixmap::fromImage(image), hotX, hotY);
    return &obj;
}
