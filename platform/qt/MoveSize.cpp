#include "platform/qt/MoveSize.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>

#include "platform/qt/DevicePixels.h"
#include "platform/qt/WindowImpl.h"
#include "platform/qt/Widgets.h"
#include "platform/seam/Display.h"
#include "platform/seam/FocusEvents.h"
#include "platform/seam/PointerEvents.h"

namespace movesize {
namespace {

// Pixels an arrow key moves the window or its edge.
constexpr int kStep = 8;
// How long a window manager that leads has to take the keyboard.
constexpr std::chrono::milliseconds kTakeWithin{250};

// Every key and pointer event of the application goes here while it runs: none reaches the
// program, which would take a press in the picture for the start of a drag. The pointer is
// followed from the server's events rather than Qt's, which Qt does not always deliver while
// the window's own grab holds the pointer (under fluxbox it drops every one after the first).
class Loop : public QObject, public QAbstractNativeEventFilter {
public:
    Loop(QWidget* top, Mode mode) : QObject(top), m_top(top), m_mode(mode), m_start(top->geometry()) {}

    ~Loop() override {
        qApp->removeEventFilter(this);
        qApp->removeNativeEventFilter(this);
        if (QWindow* handle = m_top ? m_top->windowHandle() : nullptr) {
            handle->setMouseGrabEnabled(false);
            handle->setKeyboardGrabEnabled(false);
        }
        if (m_cursor) QApplication::restoreOverrideCursor();
    }
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    bool begin() {
        QWindow* handle = m_top->windowHandle();
        if (!handle || !handle->setKeyboardGrabEnabled(true)) return false;
        if (!handle->setMouseGrabEnabled(true)) return false;
        QApplication::setOverrideCursor(Qt::SizeAllCursor);
        m_cursor = true;
        qApp->installEventFilter(this);
        m_anchor = m_last = m_start.center();
        qApp->installNativeEventFilter(this);
        QCursor::setPos(m_anchor);
        return true;
    }

    // A press of the left button keeps the result, of the right one puts it back.
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (m_over || type != "xcb_generic_event_t") return false;
        pointerevents::Seen seen = pointerevents::Read(message);
        if (seen.kind == pointerevents::Kind::Press && seen.button == 1) End(true);
        if (seen.kind == pointerevents::Kind::Press && seen.button == 3) End(false);
        if (seen.kind == pointerevents::Kind::Motion) Follow(QCursor::pos());
        return false;
    }

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress: Key(static_cast<QKeyEvent*>(event)->key()); return true;
            case QEvent::KeyRelease:
            case QEvent::MouseMove:
            case QEvent::MouseButtonPress:
            case QEvent::ShortcutOverride:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel: return true;
            default: return false;
        }
    }

private:
    void Key(int key) {
        QPoint step;
        switch (key) {
            case Qt::Key_Left: step = {-kStep, 0}; break;
            case Qt::Key_Right: step = {kStep, 0}; break;
            case Qt::Key_Up: step = {0, -kStep}; break;
            case Qt::Key_Down: step = {0, kStep}; break;
            case Qt::Key_Return:
            case Qt::Key_Enter: End(true); return;
            case Qt::Key_Escape: End(false); return;
            default: return;
        }
        if (m_over) return;
        QPoint at = QCursor::pos();
        // The first arrow of a size picks the edge it points to and puts the pointer there.
        if (m_mode == Mode::Size && Choose(step)) return;
        // The pointer goes with the keys, so that the mouse goes on from where they left it.
        at += step;
        QCursor::setPos(at);
        Follow(at);
    }

    // Picks the edges a size moves, in the direction given; true if it picked one.
    bool Choose(QPoint direction) {
        QRect g = m_top->geometry();
        QPoint at = QCursor::pos();
        bool picked = false;
        if (direction.x() && !m_edgeX) {
            m_edgeX = direction.x() < 0 ? -1 : 1;
            at.setX(m_edgeX < 0 ? g.left() : g.right());
            picked = true;
        }
        if (direction.y() && !m_edgeY) {
            m_edgeY = direction.y() < 0 ? -1 : 1;
            at.setY(m_edgeY < 0 ? g.top() : g.bottom());
            picked = true;
        }
        if (!picked) return false;
        QCursor::setPos(at);
        Qt::CursorShape shape = !m_edgeY ? Qt::SizeHorCursor : !m_edgeX ? Qt::SizeVerCursor
                                : m_edgeX == m_edgeY             ? Qt::SizeFDiagCursor
                                                                 : Qt::SizeBDiagCursor;
        QApplication::changeOverrideCursor(shape);
        return true;
    }

    void Follow(QPoint at) {
        QPoint from = m_last;
        m_last = at;
        if (m_mode == Mode::Move) {
            Place(m_start.topLeft() + (at - m_anchor), m_start.size());
            return;
        }
        if (!m_edgeX || !m_edgeY) {
            // The pointer picks the edges it moves towards; the size follows from the next move.
            if (Choose({(m_edgeX ? 0 : at.x() - from.x()), (m_edgeY ? 0 : at.y() - from.y())})) return;
        }
        QRect g = m_top->geometry();
        QSize least = m_top->minimumSize().expandedTo(QSize(1, 1));
        if (m_edgeX < 0) g.setLeft(std::min(at.x(), g.right() + 1 - least.width()));
        if (m_edgeX > 0) g.setRight(std::max(at.x(), g.left() - 1 + least.width()));
        if (m_edgeY < 0) g.setTop(std::min(at.y(), g.bottom() + 1 - least.height()));
        if (m_edgeY > 0) g.setBottom(std::max(at.y(), g.top() - 1 + least.height()));
        Place(g.topLeft(), g.size());
    }

    // On the layer's connection, with the window's own place: Qt's own requests, sent while the
    // window manager had not yet answered the last one, left the size as it was under fluxbox.
    void Place(QPoint at, QSize size) {
        QRect g = devicepx::Global(m_top, QRect(at, size));
        display::PlaceWindow(static_cast<unsigned long>(m_top->winId()), g.x(), g.y(), g.width(), g.height());
    }

    void End(bool keep) {
        if (!keep) Place(m_start.topLeft(), m_start.size());
        m_over = true;
        deleteLater();
        qApp->removeEventFilter(this);
        qApp->removeNativeEventFilter(this);
    }

    QPointer<QWidget> m_top;
    Mode m_mode;
    QRect m_start;
    QPoint m_anchor;
    QPoint m_last;  // where the pointer was last followed
    int m_edgeX = 0;  // the edge a size moves: -1 left or top, 1 right or bottom, 0 none yet
    int m_edgeY = 0;
    bool m_cursor = false;
    bool m_over = false;
};

// Sees whether the window manager takes the keyboard from the window: the focus leaves it for
// the grab.
class TakenWatch : public QObject, public QAbstractNativeEventFilter {
public:
    TakenWatch(WindowImpl* w, Mode mode) : QObject(w->top), m_impl(w), m_mode(mode) {
        qApp->installNativeEventFilter(this);
        QTimer::singleShot(kTakeWithin, this, [this] {
            if (!m_taken) Start(m_impl, m_mode);
            deleteLater();
        });
    }
    ~TakenWatch() override { qApp->removeNativeEventFilter(this); }
    TakenWatch(const TakenWatch&) = delete;
    TakenWatch& operator=(const TakenWatch&) = delete;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type == "xcb_generic_event_t" && focusevents::LostToGrab(message)) m_taken = true;
        return false;
    }

private:
    WindowImpl* m_impl;
    Mode m_mode;
    bool m_taken = false;
};

}  // namespace

void Start(WindowImpl* w, Mode mode) {
    if (!w || !w->top || !w->top->isVisible() || w->top->isMinimized()) return;
    auto* loop = new Loop(w->top, mode);
    if (!loop->begin()) delete loop;
}

void StartUnlessTaken(WindowImpl* w, Mode mode) {
    if (w && w->top) new TakenWatch(w, mode);
}

}  // namespace movesize
