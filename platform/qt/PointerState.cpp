#include "platform/qt/PointerState.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include "platform/Icon.h"
#include "platform/Wnd.h"
#include "platform/qt/IconCache.h"
#include "platform/qt/WindowImpl.h"
#include "platform/qt/Widgets.h"

namespace {

WindowImpl* g_captor = nullptr;
QPointer<QWidget> g_cursorWidget;
QTimer* g_watch = nullptr;
// Often enough that a lost grab ends the drag before the user notices, rarely enough to cost nothing.
constexpr int kCaptureWatchMs = 30;
int g_inCaptureCall = 0;

// Marks a capture call, during which no mouse message may reach the program.
struct CaptureCall {
    CaptureCall() { ++g_inCaptureCall; }
    ~CaptureCall() { --g_inCaptureCall; }
};

bool CaptureHolds(const WindowImpl* w) {
    QWidget* client = w->client;
    return client && client->isVisible() && w->top && !w->top->isMinimized() &&
           QWidget::mouseGrabber() == client && !QApplication::activePopupWidget();
}

void StopWatching() {
    if (g_watch) g_watch->stop();
}

// X gives no word when a grab ends for another reason than our release (a menu popping
// up, the window unmapped), so the capture is checked while it lasts.
void Watch() {
    if (!g_watch) {
        g_watch = new QTimer(qApp);
        g_watch->setInterval(kCaptureWatchMs);
        QObject::connect(g_watch, &QTimer::timeout, [] {
            WindowImpl* w = g_captor;
            if (!w || CaptureHolds(w)) return;
            g_captor = nullptr;
            StopWatching();
            if (w->client && QWidget::mouseGrabber() == w->client) w->client->releaseMouse();
            if (w->wnd) w->wnd->WindowProc(WM_CAPTURECHANGED, 0, 0);
        });
    }
    g_watch->start();
}

}  // namespace

namespace pointer {

bool Arrive(QWidget* widget, QMouseEvent* event) {
    if (g_inCaptureCall) {
        QCoreApplication::postEvent(widget, event->clone());
        return false;
    }
    if (!g_captor) g_cursorWidget = widget;
    return true;
}

WindowImpl* Captor() { return g_captor; }

}  // namespace pointer

CWnd* CWnd::SetCapture() {
    CaptureCall call;
    WindowImpl* previous = g_captor;
    if (m_hWnd && m_hWnd->client) {
        m_hWnd->client->grabMouse();
        g_captor = m_hWnd;
        g_cursorWidget = m_hWnd->client.data();
        Watch();
    }
    return previous ? previous->wnd : nullptr;
}

BOOL ReleaseCapture() {
    CaptureCall call;
    WindowImpl* w = g_captor;
    g_captor = nullptr;
    StopWatching();
    if (w && w->client && QWidget::mouseGrabber() == w->client) w->client->releaseMouse();
    return TRUE;
}

HCURSOR LoadCursor(std::nullptr_t, UINT id) {
    static CursorObject arrow{QCursor(Qt::ArrowCursor)};
    return id == IDC_ARROW ? &arrow : nullptr;
}

// The cursor belongs to the widget under the pointer, or to the captor, whose cursor the X
// server shows over the whole screen while it holds the grab.
HCURSOR SetCursor(HCURSOR cursor) {
    static HCURSOR current = nullptr;
    HCURSOR previous = current;
    current = cursor;
    if (g_cursorWidget) g_cursorWidget->setCursor(cursor ? iconcache::ToQCursor(cursor) : QCursor(Qt::BlankCursor));
    return previous;
}
