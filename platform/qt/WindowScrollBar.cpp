#include "platform/qt/WindowScrollBar.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include "platform/Wnd.h"
#include "platform/qt/Widgets.h"
#include "platform/qt/WindowImpl.h"

namespace {

constexpr int kNotch = 120;  // eighths of a degree in one wheel notch

// What each of Qt's slider actions means to the window; -1 for what it never hears.
int ScrollCode(int action) {
    switch (static_cast<QAbstractSlider::SliderAction>(action)) {
        case QAbstractSlider::SliderSingleStepSub: return SB_LINELEFT;
        case QAbstractSlider::SliderSingleStepAdd: return SB_LINERIGHT;
        case QAbstractSlider::SliderPageStepSub: return SB_PAGELEFT;
        case QAbstractSlider::SliderPageStepAdd: return SB_PAGERIGHT;
        case QAbstractSlider::SliderToMinimum: return SB_LEFT;
        case QAbstractSlider::SliderToMaximum: return SB_RIGHT;
        case QAbstractSlider::SliderMove: return SB_THUMBTRACK;
        case QAbstractSlider::SliderNoAction: return -1;
    }
    return -1;
}

}  // namespace

WindowScrollBar::WindowScrollBar(WindowImpl* impl, QWidget* parent) : QScrollBar(Qt::Horizontal, parent), m_impl(impl) {
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) { OnAction(action); });
    connect(this, &QAbstractSlider::sliderReleased, this, [this] { OnReleased(); });
}

void WindowScrollBar::OnAction(int action) {
    int code = ScrollCode(action);
    if (code < 0 || m_reporting) return;
    // Qt emits actionTriggered with sliderPosition already moved but the value not yet updated, so
    // this is the position the user asks for, and where Report then puts the thumb becomes the
    // value.
    Report(static_cast<UINT>(code), sliderPosition());
}

void WindowScrollBar::OnReleased() {
    if (!m_reporting) Report(SB_THUMBPOSITION, sliderPosition());
}

void WindowScrollBar::Report(UINT code, int pos) {
    if (!m_impl->wnd) return;
    m_impl->wnd->WindowProc(WM_HSCROLL, MAKELPARAM(code, static_cast<UINT>(pos)), 0);
    // Outside an action, putting the thumb back would itself count as a move of it.
    m_reporting = true;
    setSliderPosition(m_impl->scrollPos);
    m_reporting = false;
    // A drag gets its end from OnReleased, whose SB_THUMBPOSITION passes this test. wnd is tested
    // again because the handler above may have cleared it.
    if (code != SB_THUMBTRACK && m_impl->wnd) m_impl->wnd->WindowProc(WM_HSCROLL, SB_ENDSCROLL, 0);
}

void WindowScrollBar::wheelEvent(QWheelEvent* event) {
    // One line for each notch, as over the picture: up and a tilt to the right go toward the
    // bar's right end. Qt's own step of several lines would skip factors.
    int delta = WheelDelta(event->angleDelta());
    if ((delta > 0) != (m_wheelRest > 0)) m_wheelRest = 0;
    m_wheelRest += delta;
    event->accept();
    while (m_wheelRest >= kNotch) {
        m_wheelRest -= kNotch;
        triggerAction(SliderSingleStepAdd);
    }
    while (m_wheelRest <= -kNotch) {
        m_wheelRest += kNotch;
        triggerAction(SliderSingleStepSub);
    }
}

void WindowScrollBar::contextMenuEvent(QContextMenuEvent* event) {
    // Qt's own menu sets the value for "Scroll here" without any action; this one reports each.
    QMenu menu(this);
    QAction* here = menu.addAction(tr("Scroll here"));
    menu.addSeparator();
    QAction* leftEdge = menu.addAction(tr("Left edge"));
    QAction* rightEdge = menu.addAction(tr("Right edge"));
    menu.addSeparator();
    QAction* pageLeft = menu.addAction(tr("Page left"));
    QAction* pageRight = menu.addAction(tr("Page right"));
    menu.addSeparator();
    QAction* lineLeft = menu.addAction(tr("Scroll left"));
    QAction* lineRight = menu.addAction(tr("Scroll right"));
    QPoint at = event->pos();
    QAction* chosen = menu.exec(event->globalPos());
    if (!chosen) return;
    if (chosen == here) {
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        QRect groove = style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarGroove, this);
        QRect thumb = style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, this);
        int span = groove.width() - thumb.width();
        // The click is taken as the thumb's centre. With a groove starting at 20 and 200 wide, a
        // thumb of 40 and a range of 0 to 100, a click at 120 gives 80 out of a span of 160, so
        // position 50.
        int pos = QStyle::sliderValueFromPosition(minimum(), maximum(), at.x() - groove.x() - thumb.width() / 2,
                                                  std::max(span, 0), opt.upsideDown);
        Report(SB_THUMBPOSITION, pos);
        return;
    }
    const std::pair<QAction*, SliderAction> actions[] = {
        {leftEdge, SliderToMinimum}, {rightEdge, SliderToMaximum}, {pageLeft, SliderPageStepSub},
        {pageRight, SliderPageStepAdd}, {lineLeft, SliderSingleStepSub}, {lineRight, SliderSingleStepAdd}};
    for (auto [action, slider] : actions)
        if (chosen == action) triggerAction(slider);
}
