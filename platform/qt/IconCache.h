#pragma once

#include <QCursor>
#include <QIcon>
#include <QImage>

#include <vector>

#include "platform/Icon.h"
#include "platform/Resource.h"

struct CursorObject {
    QCursor cursor;
};

namespace iconcache {

QImage ToImage(const PixelArt& art);
// All of an icon's images, largest first; an encoded one that does not decode is left out.
std::vector<QImage> Images(const IconResource& icon);
QIcon ToQIcon(HICON icon);
QCursor ToQCursor(HCURSOR cursor);

}  // namespace iconcache
