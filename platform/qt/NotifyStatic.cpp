#include "platform/qt/NotifyStatic.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>

#include "platform/Text.h"
#include "platform/Wnd.h"
#include "platform/qt/Colours.h"
#include "platform/qt/PointerState.h"
#include "platform/qt/WindowImpl.h"

namespace {

constexpr UINT kHitClient = 1;  // the hit-test code WM_SETCURSOR carries for the client area
constexpr WPARAM kLeftButtonDown = 1;

}  // namespace

NotifyStatic::NotifyStatic(const QString& text, WindowImpl* dialog, QWidget* parent)
    : QLabel(text, parent), m_dialog(dialog) {
    setMouseTracking(true);
}

// Looked up on each use: DDX_Control binds an object to the control only after it exists.
CWnd* NotifyStatic::Bound() const {
    if (!m_dialog) return nullptr;
    for (const ControlImpl& c : m_dialog->controls)
        if (c.widget == this) return c.window ? c.window->wnd : nullptr;
    return nullptr;
}

bool NotifyStatic::Dispatch(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    bool outer = m_default;
    m_default = false;
    wnd->WindowProc(message, wParam, lParam);
    bool wantsDefault = m_default;
    m_default = outer;
    return wantsDefault;
}

void NotifyStatic::Flush() {
    if (m_inPaint || m_flushing) return;
    m_flushing = true;
    repaint();
    m_flushing = false;
}

void NotifyStatic::paintEvent(QPaintEvent* event) {
    CWnd* wnd = m_flushing ? nullptr : Bound();
    if (wnd) {
        m_inPaint = true;
        bool own = Dispatch(wnd, WM_PAINT, 0, 0);
        m_inPaint = false;
        if (own) {
            QLabel::paintEvent(event);
            PaintFocus();
            return;
        }
    } else if (!m_flushing) {
        QLabel::paintEvent(event);
        PaintFocus();
        return;
    }
    {
        QPainter painter(this);
        painter.drawImage(0, 0, m_surface);
    }
    PaintFocus();
}

void NotifyStatic::PaintFocus() {
    if (!hasFocus() || !window()->testAttribute(Qt::WA_KeyboardFocusChange)) return;
    QPainter painter(this);
    QStyleOptionFocusRect cue;
    cue.initFrom(this);
    // Around the text, as far as it goes, rather than the whole width the template gives it.
    cue.rect.setWidth(std::min(width(), fontMetrics().horizontalAdvance(text()) + 4));
    cue.backgroundColor = palette().color(QPalette::Window);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &cue, &painter, this);
}

void NotifyStatic::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    // As many pixels as the screen shows of the label, so that scaled text stays sharp; the
    // program draws in the label's own units all the same.
    double ratio = devicePixelRatioF();
    m_surface = QImage(size() * ratio, QImage::Format_RGB32);
    m_surface.setDevicePixelRatio(ratio);
    m_surface.fill(ToQColor(GetSysColor(COLOR_BTNFACE)));
}

bool NotifyStatic::MouseMessage(QMouseEvent* event, UINT message) {
    CWnd* wnd = Bound();
    if (!wnd) return true;
    if (!pointer::Arrive(this, event)) return false;
    QPoint p = event->position().toPoint();
    LPARAM position = MAKELPARAM(static_cast<UINT>(p.x()), static_cast<UINT>(p.y()));
    WPARAM buttons = event->buttons() & Qt::LeftButton ? kLeftButtonDown : 0;
    wnd->WindowProc(WM_SETCURSOR, reinterpret_cast<WPARAM>(wnd), MAKELPARAM(kHitClient, message));
    return Dispatch(wnd, message, buttons, position);
}

void NotifyStatic::mousePressEvent(QMouseEvent* event) {
    // Other buttons are the label's, which passes them on to the dialog.
    if (event->button() != Qt::LeftButton || MouseMessage(event, WM_LBUTTONDOWN)) QLabel::mousePressEvent(event);
}

void NotifyStatic::Activate() {
    CWnd* wnd = Bound();
    if (!wnd) return;
    QPoint centre = rect().center();
    Dispatch(wnd, WM_LBUTTONDOWN, kLeftButtonDown, MAKELPARAM(static_cast<UINT>(centre.x()), static_cast<UINT>(centre.y())));
}

void NotifyStatic::keyPressEvent(QKeyEvent* event) {
    // Only a label that takes the focus hears keys: Space and Enter act as a click on it.
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!event->isAutoRepeat()) Activate();
            event->accept();
            return;
        default: QLabel::keyPressEvent(event);
    }
}

void NotifyStatic::mouseMoveEvent(QMouseEvent* event) {
    if (MouseMessage(event, WM_MOUSEMOVE)) QLabel::mouseMoveEvent(event);
}
