#include "platform/qt/FocusCues.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QWidget>

namespace focuscues {
namespace {

// Keys that move the focus or enter the menus show the cues, as Tab does in Qt.
bool Navigates(int key) {
    switch (key) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Alt: return true;
        default: return false;
    }
}

void Show(QWidget* window) {
    if (!window || window->testAttribute(Qt::WA_KeyboardFocusChange)) return;
    window->setAttribute(Qt::WA_KeyboardFocusChange);
    if (QWidget* focus = window->focusWidget()) focus->update();
}

class InputWatch : public QObject {
public:
    explicit InputWatch(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("orbisk-focus-cues")); }
    bool lastWasKey() const { return m_lastWasKey; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
                m_lastWasKey = true;
                // Qt shows the cue only when the focus moves by Tab; with one tab stop (About's
                // OK) it never moves.
                if (Navigates(static_cast<QKeyEvent*>(event)->key())) Show(QApplication::activeWindow());
                break;
            case QEvent::MouseButtonPress:
            case QEvent::Wheel: m_lastWasKey = false; break;
            default: break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_lastWasKey = false;
};

// Styles that mark the default button as they mark the focused one (Fusion among them) show no
// cue on a focused default button: it gets the ring a focused check box has.
class ButtonStyle : public QProxyStyle {
public:
    ButtonStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        QProxyStyle::drawControl(element, option, painter, widget);
        if (element != CE_PushButton || !(option->state & State_HasFocus) || !(option->state & State_KeyboardFocusChange))
            return;
        QStyleOptionFocusRect ring;
        ring.QStyleOption::operator=(*option);
        ring.rect = subElementRect(SE_PushButtonFocusRect, option, widget);
        drawPrimitive(PE_FrameFocusRect, &ring, painter, widget);
    }
};

InputWatch* Find() { return qApp ? qApp->findChild<InputWatch*>(QStringLiteral("orbisk-focus-cues")) : nullptr; }

}  // namespace

void Watch() {
    if (!qApp || Find()) return;
    qApp->installEventFilter(new InputWatch(qApp));
}

void Prepare(QWidget* window) {
    InputWatch* watch = Find();
    if (window && watch && watch->lastWasKey()) window->setAttribute(Qt::WA_KeyboardFocusChange);
}

void OnButton(QPushButton* button) {
    auto* style = new ButtonStyle;
    style->setParent(button);
    button->setStyle(style);
}

}  // namespace focuscues
