// The program's entry: checks for an X display, starts Qt and the layer's X connection, picks
// where the screen's pixels come from, then hands over to the one application object.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/WinApp.h"
#include "platform/qt/AccessibleObjects.h"
#include "platform/qt/ConnectionLoss.h"
#include "platform/qt/QtSetup.h"
#include "platform/qt/WindowImpl.h"
#include "platform/qt/TerminationSignals.h"
#include "platform/seam/Display.h"
#include "platform/seam/ScreenCast.h"
#include "platform/seam/ScreenSource.h"

namespace {

// Asked of the server: the session's variables can say Wayland while the display is a plain
// X server (a nested or remote one), which shows the whole screen by itself.
bool WaylandSession() { return display::IsXWayland(); }

// On a Wayland desktop the screen comes through the screen-cast portal once the settings have a
// place (the user's choice of monitor is kept there); without it, XWayland shows only X windows.
void StartScreenCastOnWayland() {
    if (!WaylandSession()) return;
    screensource::SetStarter([](const std::string& profilePath) {
        screencast::Start(profilePath, [](const std::string& why) {
            std::fprintf(stderr,
                         "orbisk: this is a Wayland session and the screen cast is not available (%s); through "
                         "XWayland the magnifier sees only X windows, not the other programs' pixels\n",
                         why.c_str());
        });
    });
    screensource::SetListener([] { windowimpl::ScreenChanged(); });
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything that can take a while (the display, Qt, the window): a signal in the first
    // milliseconds ends the program as one later would.
    termsignals::Install();
    CWinApp* app = AfxGetApp();
    if (!app) return 1;
    if (int status = 0; app->AnswerCommandLine(argc, argv, &status)) return status;
    if (!display::Open()) {
        std::fprintf(stderr, "orbisk: cannot open the X display: %s\n", display::WhyNotOpened().c_str());
        return 1;
    }
    // A window that cannot show the screen would only pretend to magnify.
    if (std::string why = display::WhyUnsupported(); !why.empty()) {
        std::fprintf(stderr, "orbisk: cannot show this screen: %s\n", why.c_str());
        return 1;
    }
    qtsetup::BeforeApplication();
    QApplication qapp(argc, argv);
    accessibleobjects::Install();
    connectionloss::Install();
    StartScreenCastOnWayland();
    termsignals::Listen();
    app->SetModulePath(argc > 0 ? argv[0] : "orbisk");
    int status = 0;
    if (app->InitInstance()) status = QApplication::exec();
    screensource::Reset();
    display::Shutdown();
    return status;
}
