// Fonts between the program's descriptions and Qt. Private to platform/.
#pragma once

#include <QFont>

#include "platform/Gdi.h"

namespace fonts {

// The layer's own font object for a Qt font, the same one each time: what WM_GETFONT gives.
HFONT StockFor(const QFont& font);
// The font every surface starts with: the application's font.
HFONT System();
// The Qt font a font object draws with; none gives the system font.
QFont ToQFont(HFONT font);

}  // namespace fonts
