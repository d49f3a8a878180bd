#include "platform/qt/PointerState.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <utility>

#include "platform/seam/FrameRepair.h"
#include "platform/Icon.h"
#include "platform/seam/WindowEvents.h"
#include "platform/Wnd.h"
#include "platform/qt/BackendState.h"
#include "platform/qt/IconCache.h"
#include "platform/qt/WindowImpl.h"
#include "platform/qt/WindowWatch.h"
#include "platform/qt/Widgets.h"

namespace {

qtbackend::Pointer& State() { return qtbackend::Get().pointer; }

// Often enough that a lost grab ends the drag before the user notices, rarely enough to cost nothing.
constexpr int kCaptureWatchMs = 30;

// Marks a capture call, during which no mouse message may reach the program.
struct CaptureCall {
    CaptureCall() { ++State().inCaptureCall; }
    ~CaptureCall() { --State().inCaptureCall; }
};

// The server ends a grab when its window becomes unviewable, and Qt does not notice.
bool CaptureHolds(const WindowImpl* w) {
    QWidget* client = w->client;
    return client && client->isVisible() && w->top && !w->top->isMinimized() &&
           QWidget::mouseGrabber() == client && !QApplication::activePopupWidget() &&
           windowevents::Viewable(static_cast<unsigned long>(w->top->winId()));
}

void StopWatching() {
    if (QTimer* watch = State().captureWatch) watch->stop();
}

// The capture ended without our release: the window hears of it as a release would tell it,
// and whatever its frames touched is repaired.
void LoseCapture() {
    WindowImpl* w = State().captor;
    if (!w) return;
    State().captor = nullptr;
    StopWatching();
    if (w->client && QWidget::mouseGrabber() == w->client) w->client->releaseMouse();
    if (w->wnd) w->wnd->WindowProc(WM_CAPTURECHANGED, 0, 0);
    framerepair::Repair();
}

// X gives no word when a grab ends for another reason than our release (a menu popping
// up, the window unmapped), so the capture is checked while it lasts.
void Watch() {
    QTimer*& watch = State().captureWatch;
    if (!watch) {
        watch = new QTimer(qApp);
        watch->setInterval(kCaptureWatchMs);
        QObject::connect(watch, &QTimer::timeout, [] { pointer::Recheck(); });
    }
    watch->start();
}

}  // namespace

namespace pointer {

bool Arrive(QWidget* widget, QMouseEvent* event) {
    if (State().inCaptureCall) {
        QCoreApplication::postEvent(widget, event->clone());
        return false;
    }
    if (!State().captor) State().cursorWidget = widget;
    return true;
}

WindowImpl* Captor() { return State().captor; }

void Recheck() {
    if (WindowImpl* captor = State().captor; captor && !CaptureHolds(captor)) LoseCapture();
}

void CaptureLost(WindowImpl* w) {
    if (w && State().captor == w) LoseCapture();
}

}  // namespace pointer

CWnd* CWnd::SetCapture() {
    CaptureCall call;
    // What happened to the window before this capture must not end it.
    windowwatch::Poll();
    qtbackend::Pointer& state = State();
    WindowImpl* previous = state.captor;
    if (m_hWnd && m_hWnd->client) {
        framerepair::Begin();
        m_hWnd->client->grabMouse();
        state.captor = m_hWnd;
        state.cursorWidget = m_hWnd->client.data();
        Watch();
    }
    return previous ? previous->wnd : nullptr;
}

BOOL ReleaseCapture() {
    CaptureCall call;
    WindowImpl* w = std::exchange(State().captor, nullptr);
    StopWatching();
    if (w && w->client && QWidget::mouseGrabber() == w->client) w->client->releaseMouse();
    framerepair::Repair();
    return TRUE;
}

HCURSOR LoadCursor(std::nullptr_t, UINT id) {
    static CursorObject arrow{QCursor(Qt::ArrowCursor)};
    return id == IDC_ARROW ? &arrow : nullptr;
}

// The cursor belongs to the widget under the pointer, or to the captor, whose cursor the X
// server shows over the whole screen while it holds the grab.
HCURSOR SetCursor(HCURSOR cursor) {
    qtbackend::Pointer& state = State();
    HCURSOR previous = std::exchange(state.cursor, cursor);
    if (state.cursorWidget) state.cursorWidget->setCursor(cursor ? iconcache::ToQCursor(cursor) : QCursor(Qt::BlankCursor));
    return previous;
}
