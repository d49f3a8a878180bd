#include "platform/qt/SystemMenu.h"

#include <QApplication>
#include <QCursor>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QShortcut>
#include <QWindow>

#include "platform/Wnd.h"
#include "platform/qt/MenuImpl.h"
#include "platform/qt/MoveSize.h"
#include "platform/qt/PointerState.h"
#include "platform/qt/PopupFocus.h"
#include "platform/qt/WindowImpl.h"
#include "platform/qt/Widgets.h"
#include "platform/seam/Display.h"

namespace systemmenu {
namespace {

struct StandardItem {
    UINT id;
    const char* text;
};

constexpr StandardItem kItems[] = {
    {SC_RESTORE, "&Restore"}, {SC_MOVE, "&Move"},        {SC_SIZE, "&Size"},
    {SC_MINIMIZE, "Mi&nimize"}, {SC_MAXIMIZE, "Ma&ximize"}, {0, nullptr},
    {SC_CLOSE, "&Close\tAlt+F4"},
};

bool Offers(DWORD style, UINT id) {
    switch (id) {
        case SC_RESTORE:
        case SC_MINIMIZE:
        case SC_MAXIMIZE: return style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
        case SC_SIZE: return style & WS_THICKFRAME;
        default: return true;
    }
}

void AddStandardItems(WindowImpl* w) {
    DWORD style = w->tmpl ? w->tmpl->style : 0;
    for (const StandardItem& item : kItems) {
        if (!item.text) {
            w->systemMenu->popup->addSeparator();
        } else if (Offers(style, item.id)) {
            QAction* a = w->systemMenu->popup->addAction(QString::fromLatin1(item.text));
            w->systemMenu->items.emplace_back(item.id, a);
        }
    }
}

// As the window system grays them: what the window's state and frame do not allow.
void UpdateStates(WindowImpl* w) {
    DWORD style = w->tmpl ? w->tmpl->style : 0;
    bool minimized = w->top->isMinimized(), maximized = w->top->isMaximized();
    for (auto& [id, action] : w->systemMenu->items) {
        if (!action) continue;
        switch (id) {
            case SC_RESTORE: action->setEnabled(minimized || maximized); break;
            case SC_MOVE: action->setEnabled(!maximized); break;
            case SC_SIZE: action->setEnabled(!minimized && !maximized); break;
            case SC_MINIMIZE: action->setEnabled((style & WS_MINIMIZEBOX) && !minimized); break;
            case SC_MAXIMIZE: action->setEnabled((style & WS_MAXIMIZEBOX) && !maximized); break;
            default: break;
        }
    }
}

UINT IdOf(const MenuImpl* menu, const QAction* action) {
    for (const auto& [id, a] : menu->items)
        if (a == action) return id;
    return 0;
}

// The window manager moves or sizes the window, led by the arrow keys, where it offers to;
// where it does not, or takes the request and leaves the keyboard alone, the layer does.
void StartMoveSize(WindowImpl* w, movesize::Mode mode) {
    QWindow* handle = w->top ? w->top->windowHandle() : nullptr;
    if (!handle) return;
    if (!display::WindowManagerMovesResizes()) {
        movesize::Start(w, mode);
        return;
    }
    QPoint at = QCursor::pos();
    auto window = static_cast<unsigned long>(handle->winId());
    if (mode == movesize::Mode::Move)
        display::StartKeyboardMove(window, at.x(), at.y());
    else
        display::StartKeyboardSize(window, at.x(), at.y());
    movesize::StartUnlessTaken(w, mode);
}

// Qt closes a popup on a press outside it and drops the press, and the release after it. A
// right click in the picture while the menu is open is the user asking for it there.
class ReopenOnRightClick : public QObject {
public:
    ReopenOnRightClick(WindowImpl* w, QMenu* popup) : QObject(popup), m_impl(w) { popup->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonPress) return false;
        auto* press = static_cast<QMouseEvent*>(event);
        auto* popup = static_cast<QMenu*>(watched);
        QPoint at = press->globalPosition().toPoint();
        if (press->button() != Qt::RightButton || popup->rect().contains(popup->mapFromGlobal(at))) return false;
        QWidget* client = m_impl->client;
        if (!client || QApplication::widgetAt(at) != client || pointer::Captor()) return false;
        // After Qt has closed this one.
        WindowImpl* w = m_impl;
        QMetaObject::invokeMethod(client, [w, at] { Open(w, at); }, Qt::QueuedConnection);
        return false;
    }

private:
    WindowImpl* m_impl;
};

}  // namespace

void Create(WindowImpl* w) {
    popupfocus::Install();
    w->systemMenu = std::make_unique<MenuImpl>();
    w->systemMenu->popup = new QMenu(w->top);
    QMenu* popup = w->systemMenu->popup;
    AddStandardItems(w);
    new ReopenOnRightClick(w, popup);
    QObject::connect(popup, &QMenu::aboutToShow, w->top, [w] {
        UpdateStates(w);
        if (w->wnd) w->wnd->WindowProc(WM_INITMENU, reinterpret_cast<WPARAM>(&w->systemMenu->handle), 0);
    });
    QObject::connect(popup, &QMenu::triggered, w->top, [w](QAction* a) {
        // The command comes after the menu has closed.
        if (UINT id = IdOf(w->systemMenu.get(), a)) windowimpl::Post(w, WM_SYSCOMMAND, id, 0);
    });
    auto* altSpace = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), w->top);
    QObject::connect(altSpace, &QShortcut::activated, w->top, [w] { OpenFromKeyboard(w); });
    // Where a window manager takes Alt+Space for its own menu, the keys that open a context
    // menu open this one, over the picture, as the right click there does.
    if (!w->programPaints) return;
    for (QKeySequence keys : {QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)}) {
        auto* shortcut = new QShortcut(keys, w->top);
        QObject::connect(shortcut, &QShortcut::activated, w->top, [w] {
            if (w->client) Open(w, w->client->mapToGlobal(QPoint(0, 0)));
        });
    }
}

void Reset(WindowImpl* w) {
    if (!w->systemMenu || !w->systemMenu->popup) return;
    w->systemMenu->popup->clear();
    w->systemMenu->items.clear();
    AddStandardItems(w);
}

void Open(WindowImpl* w, const QPoint& globalPos) {
    if (w && w->systemMenu && w->systemMenu->popup) w->systemMenu->popup->popup(globalPos);
}

void OpenFromKeyboard(WindowImpl* w) {
    if (w && w->top) Open(w, w->top->mapToGlobal(QPoint(0, 0)));
}

LRESULT DefaultCommand(CWnd* wnd, WindowImpl* w, WPARAM command) {
    QWidget* top = w ? w->top.data() : nullptr;
    if (!top) return 0;
    switch (command & 0xFFF0) {
        case SC_CLOSE: return wnd->SendMessage(WM_CLOSE, 0, 0);
        case SC_MINIMIZE: top->showMinimized(); return 0;
        case SC_MAXIMIZE: top->showMaximized(); return 0;
        case SC_RESTORE: top->showNormal(); return 0;
        case SC_MOVE: StartMoveSize(w, movesize::Mode::Move); return 0;
        case SC_SIZE: StartMoveSize(w, movesize::Mode::Size); return 0;
        default: return 0;
    }
}

}  // namespace systemmenu
