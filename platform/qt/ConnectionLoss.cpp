#include "platform/qt/ConnectionLoss.h"

#include <cstdlib>

#include "platform/WinApp.h"
#include "platform/Wnd.h"
#include "platform/seam/Display.h"

namespace connectionloss {
namespace {

// The window is told the session ends, and what it saves is written now: the handler that
// was running when the connection died never returns to write it.
void SaveFirst() {
    CWinApp* app = AfxGetApp();
    if (!app) return;
    if (CWnd* main = app->m_pMainWnd) main->SendMessage(WM_ENDSESSION, TRUE, 0);
    app->FlushProfile();
}

// After a normal end the window is gone and so is the frame's record, and this does nothing.
void AtExit() {
    SaveFirst();
    display::Abandon();
}

}  // namespace

void Install() {
    display::OnLost(SaveFirst);
    std::atexit(AtExit);
}

}  // namespace connectionloss
