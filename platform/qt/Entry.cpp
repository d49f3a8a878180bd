// The program's entry: checks for an X display, starts Qt and the layer's X connection, then
// hands over to the one application object.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/WinApp.h"
#include "platform/qt/QtSetup.h"
#include "platform/qt/TerminationSignals.h"
#include "platform/seam/Display.h"

namespace {

void WarnOnWayland() {
    const char* type = std::getenv("XDG_SESSION_TYPE");
    if (std::getenv("WAYLAND_DISPLAY") || (type && std::strcmp(type, "wayland") == 0))
        std::fprintf(stderr,
                     "orbisk: this is a Wayland session; through XWayland the magnifier sees only X "
                     "windows, not the other programs' pixels\n");
}

}  // namespace

int main(int argc, char** argv) {
    CWinApp* app = AfxGetApp();
    if (!app) return 1;
    if (int status = 0; app->AnswerCommandLine(argc, argv, &status)) return status;
    WarnOnWayland();
    if (!display::Open()) {
        const char* name = std::getenv("DISPLAY");
        std::fprintf(stderr, "orbisk: cannot open the X display \"%s\"; it needs an X11 session (set DISPLAY)\n",
                     name ? name : "");
        return 1;
    }
    // A window that cannot show the screen would only pretend to magnify.
    if (std::string why = display::WhyUnsupported(); !why.empty()) {
        std::fprintf(stderr, "orbisk: cannot show this screen: %s\n", why.c_str());
        return 1;
    }
    qtsetup::BeforeApplication();
    QApplication qapp(argc, argv);
    termsignals::Install();
    app->SetModulePath(argc > 0 ? argv[0] : "orbisk");
    int status = 0;
    if (app->InitInstance()) status = QApplication::exec();
    display::Shutdown();
    return status;
}
