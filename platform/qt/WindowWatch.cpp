#include "platform/qt/WindowWatch.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QSocketNotifier>

#include <utility>
#include <vector>

#include "platform/seam/WindowEvents.h"
#include "platform/Wnd.h"
#include "platform/qt/PointerState.h"
#include "platform/qt/WindowImpl.h"
#include "platform/qt/Widgets.h"

namespace windowwatch {
namespace {

std::vector<std::pair<unsigned long, WindowImpl*>> g_windows;
QSocketNotifier* g_notifier = nullptr;

WindowImpl* Find(unsigned long xid) {
    for (auto& [id, w] : g_windows)
        if (id == xid) return w;
    return nullptr;
}

void Handle(const windowevents::Event& e) {
    WindowImpl* w = Find(e.window);
    if (!w) return;
    switch (e.kind) {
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

bool g_moveAsked = false;

// Windows the frame's repair exposed have painted their own pixels after the drag's copy read
// their background there. The drag takes its copy again as a move of the pointer to where it
// is would, from the event loop, once for all the paints that came before it.
void TakeTheCopyAgain() {
    if (g_moveAsked || !windowevents::RepairedRepainted()) return;
    WindowImpl* w = pointer::Captor();
    if (!w || !w->client) return;
    g_moveAsked = true;
    QMetaObject::invokeMethod(
        qApp,
        [client = QPointer<ClientArea>(w->client)] {
            g_moveAsked = false;
            if (!client || !pointer::Captor()) return;
            const QPointF global = QCursor::pos();
            QMouseEvent move(QEvent::MouseMove, client->mapFromGlobal(global), global, Qt::NoButton,
                             QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers());
            QCoreApplication::sendEvent(client, &move);
        },
        Qt::QueuedConnection);
}

void PollWith(std::vector<windowevents::Event> (*take)()) {
    static bool polling = false;
    if (polling) return;
    polling = true;
    for (const windowevents::Event& e : take()) Handle(e);
    TakeTheCopyAgain();
    polling = false;
}

void Connect() {
    if (g_notifier || windowevents::ConnectionFd() < 0) return;
    g_notifier = new QSocketNotifier(windowevents::ConnectionFd(), QSocketNotifier::Read, qApp);
    QObject::connect(g_notifier, &QSocketNotifier::activated, [] { Poll(); });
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
    g_windows.emplace_back(xid, w);
    windowevents::Watch(xid);
}

void Stop(WindowImpl* w) {
    std::erase_if(g_windows, [w](const auto& entry) {
        if (entry.second != w) return false;
        windowevents::Unwatch(entry.first);
        return true;
    });
}

void Poll() { PollWith(&windowevents::Take); }

}  // namespace windowwatch
