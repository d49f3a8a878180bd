#include "platform/qt/QtSetup.h"

#include <QApplication>

#include <cstdlib>

namespace qtsetup {

void BeforeApplication() {
    // Every size and position is in device pixels, so no scaling of any kind.
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    unsetenv("QT_SCALE_FACTOR");
    unsetenv("QT_SCREEN_SCALE_FACTORS");
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // The client area is a native window; its siblings and children need not be.
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
}

}  // namespace qtsetup
