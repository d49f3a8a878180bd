#include "platform/qt/AccessibleObjects.h"

#include <QAccessibleWidget>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>

#include "platform/Accessible.h"
#include "platform/qt/NotifyStatic.h"
#include "platform/qt/WindowImpl.h"
#include "platform/qt/WindowScrollBar.h"
#include "platform/qt/Widgets.h"

namespace accessibleobjects {
namespace {

// The role the program gave a widget, as Qt names it; kept on the widget so that an object Qt
// made before the annotation reads it all the same.
constexpr const char* kRoleProperty = "orbisk-accessible-role";

QAccessible::Role Annotated(const QWidget* widget, QAccessible::Role fallback) {
    QVariant role = widget->property(kRoleProperty);
    return role.isValid() ? static_cast<QAccessible::Role>(role.toInt()) : fallback;
}

// A window without an owner is a frame; the others are dialogs, as their modal frame says.
class WindowObject : public QAccessibleWidget {
public:
    explicit WindowObject(TopWidget* top) : QAccessibleWidget(top, QAccessible::Window) {}
    QAccessible::Role role() const override {
        const WindowImpl* w = static_cast<TopWidget*>(widget())->Impl();
        bool dialog = widget()->parentWidget() || (w && w->tmpl && (w->tmpl->style & DS_MODALFRAME));
        return dialog ? QAccessible::Dialog : QAccessible::Window;
    }
};

// A client area holds the controls of a template; those hidden are not there for a reader,
// just as they are not there on the screen.
class ClientObject : public QAccessibleWidget {
public:
    explicit ClientObject(ClientArea* client) : QAccessibleWidget(client, QAccessible::Client) {}
    QAccessible::Role role() const override { return Annotated(widget(), QAccessible::Client); }
    int childCount() const override { return static_cast<int>(Shown().size()); }
    QAccessibleInterface* child(int index) const override {
        QList<QWidget*> shown = Shown();
        return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child ? static_cast<int>(Shown().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
    }

private:
    QList<QWidget*> Shown() const {
        QList<QWidget*> shown;
        for (QObject* o : widget()->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            // An etched frame only draws a line (a reader would take its role for a window's), and
            // an icon beside the text says nothing the text does not.
            auto* label = qobject_cast<QLabel*>(w);
            bool decoration = (w && w->metaObject() == &QFrame::staticMetaObject) ||
                              (label && label->text().isEmpty() && !label->pixmap().isNull());
            if (w && !w->isWindow() && !w->isHidden() && !qobject_cast<QMenu*>(w) && !decoration) shown.append(w);
        }
        return shown;
    }
};

// A static with the notify style: its text, and as a link the one action a click has.
class NotifyObject : public QAccessibleWidget {
public:
    static inline const QString kActivate = QStringLiteral("activate");

    explicit NotifyObject(NotifyStatic* label) : QAccessibleWidget(label, QAccessible::StaticText) {}
    QAccessible::Role role() const override { return Annotated(widget(), QAccessible::StaticText); }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<NotifyStatic*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override {
        return role() == QAccessible::Link ? QStringList{kActivate} : QStringList{};
    }
    QString localizedActionDescription(const QString& name) const override {
        return name == kActivate ? QStringLiteral("Opens the link") : QString();
    }
    void doAction(const QString& name) override {
        if (name == kActivate && role() == QAccessible::Link) static_cast<NotifyStatic*>(widget())->Activate();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// The window's scroll bar: what a reader sets or steps goes to the program as the scroll codes
// of the thumb and arrows, so the bar still moves only when the program moves it.
class ScrollBarObject : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ScrollBarObject(WindowScrollBar* bar) : QAccessibleWidget(bar, QAccessible::ScrollBar) {}
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QVariant currentValue() const override { return Bar()->value(); }
    void setCurrentValue(const QVariant& value) override { Bar()->RequestPosition(value.toInt()); }
    QVariant maximumValue() const override { return Bar()->maximum(); }
    QVariant minimumValue() const override { return Bar()->minimum(); }
    QVariant minimumStepSize() const override { return Bar()->singleStep(); }
    QStringList actionNames() const override { return {increaseAction(), decreaseAction()}; }
    void doAction(const QString& name) override {
        if (name == increaseAction()) Bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        if (name == decreaseAction()) Bar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    }

private:
    WindowScrollBar* Bar() const { return static_cast<WindowScrollBar*>(widget()); }
};

// Called for each class name from the object's own up; a class of the layer declares no
// meta-object of its own, so the first call names its Qt base.
QAccessibleInterface* Factory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return nullptr;
    if (auto* top = dynamic_cast<TopWidget*>(widget)) return new WindowObject(top);
    if (auto* client = dynamic_cast<ClientArea*>(widget)) return new ClientObject(client);
    if (auto* label = dynamic_cast<NotifyStatic*>(widget)) return new NotifyObject(label);
    if (auto* bar = dynamic_cast<WindowScrollBar*>(widget)) return new ScrollBarObject(bar);
    return nullptr;
}

QWidget* Object(HWND window, int object) {
    if (!window) return nullptr;
    switch (object) {
        case OBJID_CLIENT: return window->control ? window->control.data() : window->client.data();
        case OBJID_HSCROLL: return window->hscroll.data();
        default: return nullptr;
    }
}

}  // namespace

// Qt keeps a factory once however often it is installed.
void Install() { QAccessible::installFactory(Factory); }

}  // namespace accessibleobjects

namespace accessibleobjects {
namespace {

// Set only when it changes: each set tells the reader of a change.
BOOL SetText(HWND window, int object, const char* text, QString (QWidget::*get)() const,
             void (QWidget::*set)(const QString&)) {
    QWidget* w = Object(window, object);
    if (!w) return FALSE;
    QString value = QString::fromLatin1(text ? text : "");
    if ((w->*get)() != value) (w->*set)(value);
    return TRUE;
}

}  // namespace
}  // namespace accessibleobjects

BOOL SetAccessibleName(HWND window, int object, const char* name) {
    return accessibleobjects::SetText(window, object, name, &QWidget::accessibleName, &QWidget::setAccessibleName);
}

BOOL SetAccessibleDescription(HWND window, int object, const char* description) {
    return accessibleobjects::SetText(window, object, description, &QWidget::accessibleDescription,
                                      &QWidget::setAccessibleDescription);
}

BOOL SetAccessibleRole(HWND window, int object, DWORD role) {
    QWidget* w = accessibleobjects::Object(window, object);
    if (!w) return FALSE;
    switch (role) {
        case ROLE_SYSTEM_LINK: w->setProperty(accessibleobjects::kRoleProperty, int{QAccessible::Link}); break;
        case ROLE_SYSTEM_GRAPHIC: w->setProperty(accessibleobjects::kRoleProperty, int{QAccessible::Graphic}); break;
        default: return FALSE;
    }
    return TRUE;
}
