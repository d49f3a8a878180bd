#include "platform/qt/Widgets.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QWheelEvent>

#include "platform/Wnd.h"
#include "platform/qt/DefaultButton.h"
#include "platform/qt/DevicePixels.h"
#include "platform/qt/PointerState.h"
#include "platform/qt/SystemMenu.h"
#include "platform/qt/WindowImpl.h"
#include "platform/seam/ScreenSource.h"

namespace {

// In the server's pixels, as the picture is.
LPARAM MousePosition(const QWidget* client, const QMouseEvent* e) {
    QPoint p = devicepx::Local(client, e->position());
    return MAKELPARAM(static_cast<UINT>(p.x()), static_cast<UINT>(p.y()));
}

}  // namespace

// Qt counts a tilt to the left as positive, as X's button 6 is.
int WheelDelta(QPoint angleDelta) { return angleDelta.y() != 0 ? angleDelta.y() : -angleDelta.x(); }

unsigned VirtualKeyFromQt(int key, bool keypad) {
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return key;
    switch (key) {
        // One key whatever the shift level gives, as on the keyboard it names.
        case Qt::Key_Plus: return keypad ? VK_ADD : VK_OEM_PLUS;
        case Qt::Key_Equal: return VK_OEM_PLUS;
        case Qt::Key_Minus: return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
        case Qt::Key_Underscore: return VK_OEM_MINUS;
        case Qt::Key_Return:
        case Qt::Key_Enter: return VK_RETURN;
        case Qt::Key_Escape: return VK_ESCAPE;
        case Qt::Key_Space: return VK_SPACE;
        case Qt::Key_Left: return VK_LEFT;
        case Qt::Key_Up: return VK_UP;
        case Qt::Key_Right: return VK_RIGHT;
        case Qt::Key_Down: return VK_DOWN;
        default: return 0;
    }
}

// The window itself is no tab stop and takes no focus from a click on a control that takes
// none; with no control to hold the focus, keys still come to it as the window's.
TopWidget::TopWidget(WindowImpl* impl) : QWidget(nullptr, Qt::Window), m_impl(impl) { setFocusPolicy(Qt::NoFocus); }

void TopWidget::closeEvent(QCloseEvent* event) {
    // The window closes only through EndDialog; a close request is the system command.
    if (m_impl->ended || !m_impl->wnd) {
        event->accept();
        return;
    }
    event->ignore();
    m_impl->wnd->WindowProc(WM_SYSCOMMAND, SC_CLOSE, 0);
}

void TopWidget::keyPressEvent(QKeyEvent* event) {
    CWnd* wnd = m_impl->wnd;
    if (!wnd) return;
    unsigned vk = VirtualKeyFromQt(event->key(), event->modifiers() & Qt::KeypadModifier);
    // The dialog manager turns Enter and Escape into commands; they never reach WM_KEYDOWN. A
    // focused push button takes Enter itself, so this is the focus on any other control.
    if (vk == VK_RETURN && event->modifiers() == Qt::NoModifier) {
        wnd->WindowProc(WM_COMMAND, static_cast<WPARAM>(defaultbutton::Id(m_impl)), 0);
    } else if (vk == VK_ESCAPE) {
        wnd->WindowProc(WM_COMMAND, IDCANCEL, 0);
    } else if (vk != 0) {
        // F5 asks for the screen again: a source that lost its picture tries before the
        // program's refresh reads it.
        if (vk == VK_F5)
            if (ScreenSource* source = screensource::Current()) source->AskAgain();
        wnd->WindowProc(WM_KEYDOWN, vk, MAKELPARAM(1, 0));
    } else {
        QWidget::keyPressEvent(event);
    }
}

void TopWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    windowimpl::ReportSize(m_impl);
    // A window manager that minimised an owned dialog, or the owner with it, gets both back when
    // the owner is restored: else the modal dialog would stay hidden and the owner dead to input.
    if (!isMinimized())
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isWindow() && child->isVisible() && child->isMinimized()) {
                child->showNormal();
                child->raise();
                child->activateWindow();
            }
    // One iconified alone (twm does that) comes straight back, unless the owner followed it,
    // as the window managers that iconify a dialog's whole family do a moment later.
    QWidget* owner = parentWidget();
    if (isMinimized() && owner && !owner->isMinimized())
        QTimer::singleShot(200, this, [this] {
            QWidget* o = parentWidget();
            if (isMinimized() && o && !o->isMinimized()) {
                showNormal();
                raise();
                activateWindow();
            }
        });
}

void TopWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    windowimpl::Layout(m_impl);
}

void TopWidget::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (!m_impl->clientEdge || !m_impl->client) return;
    // The sunken edge around the client area and its scroll bar.
    QRect inner = m_impl->client->geometry();
    if (m_impl->hscroll) inner = inner.united(m_impl->hscroll->geometry());
    QPainter p(this);
    QStyleOptionFrame opt;
    opt.initFrom(this);
    opt.rect = inner.adjusted(-windowimpl::kClientEdge, -windowimpl::kClientEdge, windowimpl::kClientEdge,
                              windowimpl::kClientEdge);
    opt.state |= QStyle::State_Sunken;
    opt.lineWidth = windowimpl::kClientEdge;
    style()->drawPrimitive(QStyle::PE_Frame, &opt, &p, this);
}

ClientArea::ClientArea(WindowImpl* impl, QWidget* parent, bool programPaints)
    : QWidget(parent), m_impl(impl), m_programPaints(programPaints) {
    if (programPaints) {
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_PaintOnScreen);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
    } else {
        setAutoFillBackground(true);
    }
    setMouseTracking(true);
}

QPaintEngine* ClientArea::paintEngine() const { return m_programPaints ? nullptr : QWidget::paintEngine(); }

void ClientArea::paintEvent(QPaintEvent* event) {
    if (!m_programPaints) {
        QWidget::paintEvent(event);
        return;
    }
    m_impl->shown = {};  // an exposure: what was put there may be gone
    if (m_impl->wnd) m_impl->wnd->WindowProc(WM_PAINT, 0, 0);
}

void ClientArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_impl->shown = {};
    windowimpl::ReportSize(m_impl);
}

void ClientArea::mousePressEvent(QMouseEvent* event) {
    if (!pointer::Arrive(this, event)) return;
    if (event->button() == Qt::LeftButton && m_impl->wnd)
        m_impl->wnd->WindowProc(WM_LBUTTONDOWN, 1, MousePosition(this, event));
}

void ClientArea::mouseDoubleClickEvent(QMouseEvent* event) {
    // A quick second press starts a drag like any other.
    mousePressEvent(event);
}

void ClientArea::mouseReleaseEvent(QMouseEvent* event) {
    if (!pointer::Arrive(this, event)) return;
    if (event->button() == Qt::LeftButton && m_impl->wnd)
        m_impl->wnd->WindowProc(WM_LBUTTONUP, 0, MousePosition(this, event));
    // The menu opens on the release, once the press's implicit grab is over: one opened on the
    // press now and then came up without the keyboard, or not at all.
    if (event->button() == Qt::RightButton && !pointer::Captor())
        systemmenu::Open(m_impl, event->globalPosition().toPoint());
}

void ClientArea::mouseMoveEvent(QMouseEvent* event) {
    if (!pointer::Arrive(this, event)) return;
    if (m_impl->wnd) m_impl->wnd->WindowProc(WM_MOUSEMOVE, event->buttons() & Qt::LeftButton ? 1 : 0,
                                             MousePosition(this, event));
}

void ClientArea::wheelEvent(QWheelEvent* event) {
    if (!m_impl->wnd) return;
    int delta = WheelDelta(event->angleDelta());
    if (delta == 0) return;
    UINT keys = 0;
    if (event->modifiers() & Qt::ControlModifier) keys |= MK_CONTROL;
    if (event->modifiers() & Qt::ShiftModifier) keys |= MK_SHIFT;
    QPoint global = devicepx::Global(this, QRect(event->globalPosition().toPoint(), QSize(1, 1))).topLeft();
    m_impl->wnd->WindowProc(WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<UINT>(static_cast<short>(delta))),
                            MAKELPARAM(static_cast<UINT>(global.x()), static_cast<UINT>(global.y())));
}

void ClientArea::contextMenuEvent(QContextMenuEvent* event) {
    // The right button's release opens the menu; the keys have their own shortcuts.
    event->accept();
}
