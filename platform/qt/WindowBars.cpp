#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenuBar>
#include <QProxyStyle>
#include <QShortcut>
#include <QStyleFactory>

#include <algorithm>
#include <cmath>

#include "platform/Wnd.h"
#include "platform/qt/MenuImpl.h"
#include "platform/qt/WindowParts.h"
#include "platform/qt/Widgets.h"
#include "platform/qt/WindowScrollBar.h"

namespace windowimpl {
namespace {

// Pop-ups after a separator of the bar stand at its right end. Only some styles do that by
// themselves; this one asks every style to, so that Help is still one of the bar's menus for
// the keyboard, the pointer's slide and assistive technology alike.
class MenuBarStyle : public QProxyStyle {
public:
    MenuBarStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_DrawMenuBarSeparator) return 1;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

// The text after a label's tab names a key that the menu shows and assistive technology reads as
// the item's shortcut; the key itself reaches the window as any other, so the action never
// takes it.
class LabelledAction : public QAction {
public:
    LabelledAction(const QString& label, QObject* parent) : QAction(label.section(QLatin1Char('\t'), 0, 0), parent) {
        QString key = label.section(QLatin1Char('\t'), 1);
        if (key.isEmpty()) return;
        setShortcut(QKeySequence(key));
        setShortcutContext(Qt::WidgetShortcut);
    }

protected:
    bool event(QEvent* e) override { return e->type() == QEvent::Shortcut || QAction::event(e); }
};

void AddMenuItems(WindowImpl* w, MenuImpl* menu, QMenu* qmenu, std::span<const MenuItemResource> items) {
    for (const MenuItemResource& item : items) {
        if (!item.text) {
            qmenu->addSeparator();
            continue;
        }
        QAction* a = new LabelledAction(QString::fromLatin1(item.text), qmenu);
        qmenu->addAction(a);
        menu->items.emplace_back(item.id, a);
        // Commands arrive after the menu has closed, from the loop, as the window system does it.
        QObject::connect(a, &QAction::triggered, w->top, [w, id = item.id] { Post(w, WM_COMMAND, id, 0); });
    }
}

// The bar's pop-ups side by side on one line, as the bar lays them out with room to spare.
int MenuBarWidth(QMenuBar* bar) {
    bar->ensurePolished();
    int spacing = bar->style()->pixelMetric(QStyle::PM_MenuBarItemSpacing, nullptr, bar);
    int width = 0, margin = -1;
    for (QAction* a : bar->actions()) {
        QRect r = bar->actionGeometry(a);
        if (r.isEmpty()) continue;
        if (margin < 0) margin = r.left();
        width += r.width() + spacing;
    }
    return width + 2 * std::max(margin, 0);
}

}  // namespace

void CreateMenuBar(WindowImpl* w, const MenuResource& res) {
    w->menu = std::make_unique<MenuImpl>();
    w->menuBar = new QMenuBar(w->top);
    auto* style = new MenuBarStyle;
    style->setParent(w->menuBar);
    w->menuBar->setStyle(style);
    for (const MenuItemResource& popup : res.bar) {
        // The last pop-up sits at the right end of the bar.
        if (&popup == &res.bar.back() && res.bar.size() > 1) w->menuBar->addSeparator();
        QMenu* qmenu = w->menuBar->addMenu(QString::fromLatin1(popup.text));
        AddMenuItems(w, w->menu.get(), qmenu, popup.popup);
        QObject::connect(qmenu, &QMenu::aboutToShow, w->top, [w] {
            if (w->wnd) w->wnd->WindowProc(WM_INITMENU, reinterpret_cast<WPARAM>(&w->menu->handle), 0);
        });
    }
    // F10 enters the menu as Alt does; Qt has no such key, so it opens the first pop-up.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), w->top);
    QObject::connect(f10, &QShortcut::activated, w->menuBar, [bar = w->menuBar.data()] {
        if (!bar->actions().isEmpty()) bar->setActiveAction(bar->actions().first());
    });
}

void CreateScrollBar(WindowImpl* w) {
    auto* bar = new WindowScrollBar(w, w->top);
    bar->setRange(w->scrollMin, w->scrollMax);
    bar->setPageStep(1);  // a page is one unit, and the thumb keeps its small default size
    bar->setValue(w->scrollPos);
    w->hscroll = bar;
}

namespace {

// The next size up that is a whole number of the screen's pixels: a minimum that falls between
// two pixels makes the window manager size the window again, a pixel off, once it is shown.
int WholeDevicePixels(int logical, double ratio) {
    for (int v = logical; v < logical + 8; ++v) {
        double device = v * ratio;
        if (std::abs(device - std::round(device)) < 1e-6) return v;
    }
    return logical;
}

}  // namespace

void SetMinimumSize(WindowImpl* w) {
    // A picture this small still shows where the focus point is and that it is magnified.
    constexpr int kPicture = 16;
    int edge = w->clientEdge ? kClientEdge : 0;
    int width = kPicture;
    if (w->hscroll) width = std::max(width, w->hscroll->minimumSizeHint().width());
    if (w->menuBar) width = std::max(width, MenuBarWidth(w->menuBar) - 2 * edge);
    int bars = (w->menuBar ? w->menuBar->heightForWidth(width + 2 * edge) : 0) +
               (w->hscroll ? w->hscroll->sizeHint().height() : 0);
    const double ratio = w->top->devicePixelRatioF();
    w->top->setMinimumSize(WholeDevicePixels(width + 2 * edge, ratio), WholeDevicePixels(kPicture + bars + 2 * edge, ratio));
}

}  // namespace windowimpl
