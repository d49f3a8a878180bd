// Colours between the program's COLORREF (0x00BBGGRR) and Qt. Private to platform/.
#pragma once

#include <QColor>

#include "platform/Text.h"

inline QColor ToQColor(COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

inline COLORREF ToColorRef(const QColor& c) {
    return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}
