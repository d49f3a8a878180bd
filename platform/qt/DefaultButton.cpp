#include "platform/qt/DefaultButton.h"

#include <QApplication>
#include <QPushButton>

#include "platform/qt/Widgets.h"
#include "platform/qt/WindowImpl.h"

namespace defaultbutton {
namespace {

const DialogItem* TemplateDefault(const WindowImpl* w) {
    if (!w->tmpl) return nullptr;
    for (const DialogItem& item : w->tmpl->items)
        if (item.kind == ControlKind::PushButton && (item.style & BS_DEFPUSHBUTTON)) return &item;
    return nullptr;
}

QPushButton* Button(const ControlImpl& c) {
    return c.kind == ControlKind::PushButton ? qobject_cast<QPushButton*>(c.widget.data()) : nullptr;
}

// The focused push button is the default; with the focus elsewhere, the template's is.
void Update(WindowImpl* w, QWidget* focus) {
    bool focusOnButton = false;
    for (const ControlImpl& c : w->controls)
        if (QPushButton* b = Button(c); b && b == focus) focusOnButton = true;
    const DialogItem* fallback = TemplateDefault(w);
    for (const ControlImpl& c : w->controls) {
        QPushButton* b = Button(c);
        if (!b) continue;
        bool isDefault = focusOnButton ? b == focus : (fallback && c.id == fallback->id);
        if (b->isDefault() != isDefault) b->setDefault(isDefault);
    }
}

}  // namespace

void Track(WindowImpl* w) {
    for (const ControlImpl& c : w->controls)
        // Qt moves the default itself only inside a QDialog, and there loses the template's.
        if (QPushButton* b = Button(c)) b->setAutoDefault(false);
    Update(w, QApplication::focusWidget());
    QObject::connect(qApp, &QApplication::focusChanged, w->top, [w](QWidget*, QWidget* now) {
        // Focus passing to another window leaves this dialog's default as it is.
        if (now && now->window() == w->top.data()) Update(w, now);
    });
}

int Id(const WindowImpl* w) {
    const DialogItem* item = TemplateDefault(w);
    return item ? item->id : IDOK;
}

}  // namespace defaultbutton
