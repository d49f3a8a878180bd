#include "platform/qt/IconCache.h"

#include <QBitmap>
#include <QPixmap>

#include <map>

struct IconObject {
    QIcon icon;
};

namespace iconcache {

QImage ToImage(const PixelArt& art) {
    QImage image(art.width, art.height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < art.height && y < static_cast<int>(art.rows.size()); ++y)
        for (int x = 0; x < art.width && art.rows[y][x]; ++x)
            for (const PaletteEntry& e : art.palette)
                if (e.key == art.rows[y][x]) image.setPixel(x, y, 0xFF000000u | e.rgb);
    return image;
}

QIcon ToQIcon(HICON icon) { return icon ? icon->icon : QIcon(); }

QCursor ToQCursor(HCURSOR cursor) { return cursor ? cursor->cursor : QCursor(Qt::ArrowCursor); }

}  // namespace iconcache

HICON LoadIconResource(UINT id) {
    static std::map<UINT, IconObject> cache;
    if (auto it = cache.find(id); it != cache.end()) return &it->second;
    const IconResource* res = FindIconResource(id);
    if (!res) return nullptr;
    IconObject& obj = cache[id];
    for (const PixelArt& art : res->images) obj.icon.addPixmap(QPixmap::fromImage(iconcache::ToImage(art)));
    return &obj;
}

HCURSOR LoadCursorResource(UINT id) {
    static std::map<UINT, CursorObject> cache;
    if (auto it = cache.find(id); it != cache.end()) return &it->second;
    const CursorResource* res = FindCursorResource(id);
    if (!res) return nullptr;
    CursorObject& obj = cache[id];
    obj.cursor = QCursor(QPixmap::fromImage(iconcache::ToImage(res->image)), res->hotX, res->hotY);
    return &obj;
}
