// The Qt 6 Widgets backend: everything of the layer that a toolkit draws or delivers.
// Implements
//  - Wnd.h, MessageMap.h: windows as a top-level widget and a native client area, message
//    dispatch, timers, the window scroll bar, title, top-most, mouse capture (Wnd.cpp,
//    WindowImpl.cpp, Widgets.cpp, WindowBars.cpp, WindowScrollBar.cpp, PointerState.cpp)
//  - Dialog.h, ComboBox.h: dialogs built from templates, the modal loop, their controls and
//    default button (Dialog.cpp, DialogControls.cpp, ControlProc.cpp, NotifyStatic.cpp,
//    DefaultButton.cpp, ComboBox.cpp, DropDownList.cpp), their focus cues (FocusCues.cpp)
//  - Menu.h: the menu bar and the window's own system menu (Menu.cpp, SystemMenu.cpp), its Move
//    and Size where the window manager leads neither (MoveSize.cpp)
//  - Accessible.h: the windows as assistive technology reads them, frames and dialogs, the
//    program's annotations, hidden controls left out (AccessibleObjects.cpp)
//  - Keyboard.h: the modifier state of the event being handled (Keyboard.cpp)
//  - Icon.h: icons and cursors (IconCache.cpp, PointerState.cpp); the icon theme's PNGs at
//    build time (IconExport.cpp)
//  - Text.h: fonts, system colours, the surfaces of controls the program paints (Fonts.cpp,
//    SysColors.cpp, ControlDc.cpp)
//  - Clipboard.h, Shell.h, WinApp.h's help: Clipboard.cpp, Shell.cpp, Help.cpp
//  - the program's entry and Qt's set-up (Entry.cpp, QtSetup.cpp); termination signals ending
//    it as the close box would (TerminationSignals.cpp)
//  - what other clients do to its windows, acted on: a capture ended, a window closed
//    (WindowWatch.cpp)
//  - seam/NativeWindow.h: its windows as the X11 surfaces see them (NativeWindow.cpp)
//  - Qt's scaled pixels against the server's, where the user asks for a scale (DevicePixels.cpp)
// Asks of the X11 backend, through seams only: seam/Display.h (the connection, window names,
// moves and sizes led by the keyboard, settling the screen after each message),
// seam/WindowEvents.h (what other clients did to its windows), seam/FrameRepair.h (the
// screen's repair when a drag ends), seam/Monitors.h and seam/FrameExtents.h (where windows
// may go). Screen copies, bitmaps and drawing on the screen are not here: they are the X11
// backend's.
//
// This header: the layer's record of one window, the Qt widgets behind a CWnd and the state
// the program's window calls read back. Private to platform/.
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
// The screen's source changed by itself: the windows that paint a picture of the screen get
// their size again, on which they capture anew.
void ScreenChanged();
void SetOnTop(WindowImpl* w, bool on);
// Closes every modal dialog as its close box would, the innermost first; with none running yet,
// the next to open.
void CloseModalDialogs();

}  // namespace windowimpl
