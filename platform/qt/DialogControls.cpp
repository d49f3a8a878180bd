#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "platform/Icon.h"
#include "platform/Wnd.h"
#include "platform/qt/DefaultButton.h"
#include "platform/qt/DropDownList.h"
#include "platform/qt/FocusCues.h"
#include "platform/qt/IconCache.h"
#include "platform/qt/NotifyStatic.h"
#include "platform/qt/WindowParts.h"
#include "platform/qt/Widgets.h"

namespace windowimpl {
namespace {

QWidget* MakeControl(WindowImpl* w, const DialogItem& item) {
    QString text = QString::fromLatin1(item.text ? item.text : "");
    QWidget* parent = w->client;
    switch (item.kind) {
        case ControlKind::PushButton: {
            auto* b = new QPushButton(text, parent);
            focuscues::OnButton(b);
            QObject::connect(b, &QPushButton::clicked, w->top, [w, id = item.id] {
                if (w->wnd) w->wnd->WindowProc(WM_COMMAND, static_cast<WPARAM>(id), 0);
            });
            return b;
        }
        case ControlKind::CheckBox: return new QCheckBox(text, parent);
        case ControlKind::GroupBox: return new QGroupBox(text, parent);
        case ControlKind::DropDownList: return new DropDownList(DluY(w, item.cy), parent);
        case ControlKind::Static:
            if (item.style & SS_NOTIFY) return new NotifyStatic(text, w, parent);
            return new QLabel(text, parent);
        case ControlKind::IconStatic: {
            // The text names the icon; its large image is shown unscaled at the top-left.
            auto* icon = new QLabel(parent);
            icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            icon->setPixmap(iconcache::ToQIcon(LoadIconResource(text.toUInt())).pixmap(32, 32));
            return icon;
        }
        case ControlKind::EtchedFrame: {
            auto* f = new QFrame(parent);
            f->setFrameStyle(QFrame::Box | QFrame::Sunken);
            return f;
        }
    }
    return nullptr;
}

}  // namespace

void CreateControls(WindowImpl* w) {
    for (const DialogItem& item : w->tmpl->items) {
        QWidget* c = MakeControl(w, item);
        if (!c) continue;
        // A drop-down list's height in the template is that of its open list.
        int height = item.kind == ControlKind::DropDownList ? c->sizeHint().height() : DluY(w, item.cy);
        c->setGeometry(DluX(w, item.x), DluY(w, item.y), DluX(w, item.cx), height);
        // An icon static takes the size of its icon, whatever the template says.
        if (item.kind == ControlKind::IconStatic) c->resize(c->sizeHint());
        c->setEnabled(!(item.style & WS_DISABLED));
        c->setVisible(item.style & WS_VISIBLE);
        bool mouseTransparent = item.kind == ControlKind::GroupBox || item.kind == ControlKind::EtchedFrame ||
                                ((item.kind == ControlKind::Static || item.kind == ControlKind::IconStatic) &&
                                 !(item.style & SS_NOTIFY));
        c->setAttribute(Qt::WA_TransparentForMouseEvents, mouseTransparent);
        if (!(item.style & WS_TABSTOP)) c->setFocusPolicy(Qt::NoFocus);
        // A static takes no focus of its own; with a tab stop it is reached by Tab alone.
        else if (item.kind == ControlKind::Static) c->setFocusPolicy(Qt::TabFocus);
        w->controls.push_back(ControlImpl{item.id, item.kind, c, nullptr});
    }
    defaultbutton::Track(w);
}

}  // namespace windowimpl
