// The desktop's colours from the Qt palette, which also paints the dialogs.
#include <QGuiApplication>
#include <QPalette>

#include "platform/Text.h"
#include "platform/qt/Colours.h"

COLORREF GetSysColor(int index) {
    QPalette palette = QGuiApplication::palette();
    switch (index) {
        case COLOR_BTNFACE: return ToColorRef(palette.color(QPalette::Window));
        case COLOR_BTNTEXT: return ToColorRef(palette.color(QPalette::ButtonText));
        case COLOR_WINDOW: return ToColorRef(palette.color(QPalette::Base));
        case COLOR_WINDOWTEXT: return ToColorRef(palette.color(QPalette::WindowText));
        default: return 0;
    }
}
