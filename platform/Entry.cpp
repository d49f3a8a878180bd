// The program's entry: checks for an X display, starts Qt and the layer's X connection, then
// hands over to the one application object.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/WinApp.h"
#include "platform/x11/PixelBuffer.h"
#include "platform/x11/XConnection.h"

namespace {

void PrepareEnvironment() {
    // Every size and position is in device pixels, so no scaling of any kind.
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    unsetenv("QT_SCALE_FACTOR");
    unsetenv("QT_SCREEN_SCALE_FACTORS");
    setenv("QT_QPA_PLATFORM", "xcb", 1);
}

void WarnOnWayland() {
    const char* type = std::getenv("XDG_SESSION_TYPE");
    if (std::getenv("WAYLAND_DISPLAY") || (type && std::strcmp(type, "wayland") == 0))
        std::fprintf(stderr,
                     "orbisk: this is a Wayland session; through XWayland the magnifier sees only X "
                     "windows, not the other programs' pixels\n");
}

}  // namespace

int main(int argc, char** argv) {
    WarnOnWayland();
    if (!xconn::Open()) {
        const char* name = std::getenv("DISPLAY");
        std::fprintf(stderr, "orbisk: cannot open the X display \"%s\"; it needs an X11 session (set DISPLAY)\n",
                     name ? name : "");
        return 1;
    }
    PrepareEnvironment();
    // The client area is a native window; its siblings and children need not be.
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QApplication qapp(argc, argv);
    CWinApp* app = AfxGetApp();
    if (!app) return 1;
    app->SetModulePath(argc > 0 ? argv[0] : "orbisk");
    int status = 0;
    if (app->InitInstance()) status = QApplication::exec();
    pixelpool::Drain();
    return status;
}
