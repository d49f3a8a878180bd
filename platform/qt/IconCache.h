#pragma once

#include <QCursor>
#include <QIcon>
#include <QImage>

#include "platform/Icon.h"
#include "platform/Resource.h"

struct CursorObject {
    QCursor cursor;
};

namespace iconcache {

QImage ToImage(const PixelArt& art);
QIcon ToQIcon(HICON icon);
QCursor ToQCursor(HCURSOR cursor);

}  // namespace iconcache
