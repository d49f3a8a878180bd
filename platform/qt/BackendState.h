// What the Qt backend remembers between calls, in one object: the mouse capture and the
// cursor, the top-level windows it watches, the dialogs running modally and the clipboard
// between its open and its close. Made on first use; the Qt objects it points to belong to
// the application object and go with it.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <optional>
#include <vector>

#include "platform/Icon.h"

class QSocketNotifier;
class QTimer;
struct WindowImpl;

namespace qtbackend {

struct Pointer {
    WindowImpl* captor = nullptr;
    // The widget the current cursor is shown on: the captor's, or the one under the pointer.
    QPointer<QWidget> cursorWidget;
    HCURSOR cursor = nullptr;
    QTimer* captureWatch = nullptr;
    int inCaptureCall = 0;
};

struct WatchedWindow {
    unsigned long xid;
    WindowImpl* w;
    // Raises of a top-most window that another window covered again at once.
    std::chrono::steady_clock::time_point lastRaise{};
    int contested = 0;
};

struct WindowWatch {
    std::vector<WatchedWindow> windows;
    QSocketNotifier* notifier = nullptr;
    bool polling = false;
    bool moveAsked = false;
};

struct ModalDialogs {
    std::vector<WindowImpl*> running;  // innermost last
    bool closingAll = false;
};

struct ClipboardTransaction {
    bool open = false;
    bool emptied = false;
    std::optional<QImage> image;
    QByteArray deepPng;  // empty unless the screen's channels are wider than 8 bits
};

struct State {
    Pointer pointer;
    WindowWatch watch;
    ModalDialogs modal;
    ClipboardTransaction clipboard;
};

State& Get();

}  // namespace qtbackend
