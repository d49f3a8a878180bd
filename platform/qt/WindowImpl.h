// The layer's record of one window: the Qt widgets behind a CWnd and the state the program's
// window calls read back. Private to platform/.
#pragma once

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Resource.h"
#include "platform/Types.h"
#include "platform/seam/NativeWindow.h"

class CWnd;
class QEventLoop;
class QMenuBar;
class QScrollBar;
class QTimer;
class TopWidget;
class ClientArea;
struct MenuImpl;
struct WindowImpl;

struct ControlImpl {
    int id;
    ControlKind kind;
    QPointer<QWidget> widget;
    std::unique_ptr<WindowImpl> window;  // for controls a program object is bound to
};

struct WindowImpl {
    WindowImpl();
    ~WindowImpl();
    WindowImpl(const WindowImpl&) = delete;
    WindowImpl& operator=(const WindowImpl&) = delete;

    CWnd* wnd = nullptr;
    bool desktop = false;
    const DialogTemplate* tmpl = nullptr;

    QPointer<TopWidget> top;
    QPointer<QWidget> control;  // for a control bound to a program object: its widget
    QPointer<ClientArea> client;
    QPointer<QScrollBar> hscroll;
    QPointer<QMenuBar> menuBar;
    std::unique_ptr<MenuImpl> menu;
    std::unique_ptr<MenuImpl> systemMenu;
    std::vector<ControlImpl> controls;
    std::map<UINT_PTR, QTimer*> timers;

    double baseUnitX = 6.0;  // pixels per 4 horizontal dialog units
    double baseUnitY = 13.0;  // pixels per 8 vertical dialog units
    int scrollMin = 0;
    int scrollMax = 100;
    int scrollPos = 0;
    bool onTop = false;
    bool clientEdge = false;
    bool programPaints = false;  // the program paints the client area itself
    // The last client size reported by WM_SIZE, and whether it was the minimised one.
    int reportedWidth = -1;
    int reportedHeight = -1;
    bool reportedIconic = false;

    nativewindow::ShownPicture shown{};  // what the client area shows, as the surfaces put it

    QEventLoop* loop = nullptr;
    bool ended = false;
    int result = 0;
};

namespace windowimpl {

// The width of the sunken edge around a client area with WS_EX_CLIENTEDGE.
constexpr int kClientEdge = 2;

bool Iconic(const WindowImpl* w);
void ClientSize(const WindowImpl* w, int* width, int* height);

// Builds the widgets of a dialog template, hidden; the first WM_SIZE is sent from here.
std::unique_ptr<WindowImpl> Create(CWnd* wnd, const DialogTemplate& tmpl, WindowImpl* owner);
// Maps the window, raised and active.
void Show(WindowImpl* w);
void Destroy(WindowImpl* w);
// The control `id` of a dialog, or null.
ControlImpl* FindControl(WindowImpl* dialog, int id);
// Lays out menu bar, client area and scroll bar inside the top-level widget.
void Layout(WindowImpl* w);
// Delivers the message from the event loop, after the current handler, as the window system
// does with menu commands; nothing if the window has gone by then.
void Post(WindowImpl* w, UINT message, WPARAM wp, LPARAM lp);
// Sends WM_SIZE when the client size or the minimised state really changed.
void ReportSize(WindowImpl* w);
void SetOnTop(WindowImpl* w, bool on);
// Closes every modal dialog as its close box would, the innermost first.
void CloseModalDialogs();

}  // namespace windowimpl
