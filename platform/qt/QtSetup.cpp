#include "platform/qt/QtSetup.h"

#include <QApplication>

#include <cstdlib>

namespace qtsetup {

void BeforeApplication() {
    // The user's scale (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS, Xft.dpi) applies to menus,
    // bars and dialogs; the layer keeps the picture, the pointer and the screen copies in the
    // server's pixels.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // The client area is a native window; its siblings and children need not be.
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
}

}  // namespace qtsetup
