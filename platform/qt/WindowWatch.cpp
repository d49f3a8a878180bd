#include "platform/qt/WindowWatch.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QSocketNotifier>

#include <vector>

#include "platform/seam/Display.h"
#include "platform/seam/WindowEvents.h"
#include "platform/Wnd.h"
#include "platform/qt/BackendState.h"
#include "platform/qt/PointerState.h"
#include "platform/qt/WindowImpl.h"
#include "platform/qt/Widgets.h"

namespace windowwatch {
namespace {

using Watched = qtbackend::WatchedWindow;

qtbackend::WindowWatch& State() { return qtbackend::Get().watch; }

Watched* Find(unsigned long xid) {
    for (Watched& entry : State().windows)
        if (entry.xid == xid) return &entry;
    return nullptr;
}

// Covered again this soon after a raise, it was another top-most window that answered.
constexpr std::chrono::milliseconds kContestedWithin{500};
// Past this many answered raises in a row, that window is left on top: two windows that each
// keep themselves above would otherwise raise each other without end.
constexpr int kMaxContested = 3;

// Where the window manager keeps no above state, a top-most window raises itself when a
// window is put over it. Not over its own open popup or modal dialog, which are above it.
void KeepAbove(Watched& entry) {
    WindowImpl* w = entry.w;
    if (!w->onTop || !w->top || !w->top->isEnabled() || w->top->isMinimized() || QApplication::activePopupWidget())
        return;
    if (display::WindowManagerKeepsAbove()) return;
    auto now = std::chrono::steady_clock::now();
    entry.contested = now - entry.lastRaise < kContestedWithin ? entry.contested + 1 : 0;
    if (entry.contested >= kMaxContested) return;
    entry.lastRaise = now;
    // On the layer's connection, flushed at once: this runs as the event loop is about to block,
    // after Qt has sent what it had.
    display::Raise(entry.xid);
}

void Handle(const windowevents::Event& e) {
    Watched* entry = Find(e.window);
    if (!entry) return;
    WindowImpl* w = entry->w;
    switch (e.kind) {
        case windowevents::Kind::Covered:
            KeepAbove(*entry);
            break;
        case windowevents::Kind::Unmapped:
            pointer::CaptureLost(w);
            break;
        case windowevents::Kind::Changed:
            pointer::Recheck();
            break;
        case windowevents::Kind::Destroyed:
            Stop(w);
            pointer::CaptureLost(w);
            // From the event loop, as a close request is handled.
            if (w->wnd) windowimpl::Post(w, WM_CLOSE, 0, 0);
            break;
    }
}

// Windows the frame's repair exposed have painted their own pixels after the drag's copy read
// their background there. The drag takes its copy again as a move of the pointer to where it
// is would, from the event loop, once for all the paints that came before it.
void TakeTheCopyAgain() {
    if (State().moveAsked || !windowevents::RepairedRepainted()) return;
    WindowImpl* w = pointer::Captor();
    if (!w || !w->client) return;
    State().moveAsked = true;
    QMetaObject::invokeMethod(
        qApp,
        [client = QPointer<ClientArea>(w->client)] {
            State().moveAsked = false;
            if (!client || !pointer::Captor()) return;
            const QPointF global = QCursor::pos();
            QMouseEvent move(QEvent::MouseMove, client->mapFromGlobal(global), global, Qt::NoButton,
                             QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers());
            QCoreApplication::sendEvent(client, &move);
        },
        Qt::QueuedConnection);
}

void PollWith(std::vector<windowevents::Event> (*take)()) {
    bool& polling = State().polling;
    if (polling) return;
    polling = true;
    for (const windowevents::Event& e : take()) Handle(e);
    TakeTheCopyAgain();
    polling = false;
}

void Connect() {
    QSocketNotifier*& notifier = State().notifier;
    if (notifier || windowevents::ConnectionFd() < 0) return;
    notifier = new QSocketNotifier(windowevents::ConnectionFd(), QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, [] { Poll(); });
    // Other calls on the connection read events into Xlib's queue, where no notifier sees them.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [] { PollWith(&windowevents::TakeRead); });
}

}  // namespace

void Start(WindowImpl* w) {
    if (!w->top) return;
    Connect();
    auto xid = static_cast<unsigned long>(w->top->winId());
    Stop(w);
    State().windows.push_back({xid, w});
    windowevents::Watch(xid);
}

void Stop(WindowImpl* w) {
    std::erase_if(State().windows, [w](const Watched& entry) {
        if (entry.w != w) return false;
        windowevents::Unwatch(entry.xid);
        return true;
    });
}

void Poll() { PollWith(&windowevents::Take); }

}  // namespace windowwatch
