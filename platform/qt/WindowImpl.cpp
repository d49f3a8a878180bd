#include "platform/qt/WindowImpl.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>

#include <cmath>

#include "platform/Wnd.h"
#include "platform/qt/DevicePixels.h"
#include "platform/qt/MenuImpl.h"
#include "platform/qt/PointerState.h"
#include "platform/qt/SystemMenu.h"
#include "platform/qt/WindowParts.h"
#include "platform/qt/WindowWatch.h"
#include "platform/qt/Widgets.h"
#include "platform/seam/Display.h"

WindowImpl::WindowImpl() = default;
WindowImpl::~WindowImpl() = default;

namespace windowimpl {
namespace {

// Dialog units scale with the dialog's font, so a template laid out for one font still fits
// its texts in another: a quarter of the average letter width, an eighth of the line height.
void MeasureBaseUnits(WindowImpl* w, const QFont& font) {
    QFontMetricsF fm(font);
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    w->baseUnitX = std::round(fm.horizontalAdvance(letters) / 52.0);
    w->baseUnitY = std::ceil(fm.height());
}

// The template names a face this desktop lacks; its size is kept, on the desktop's own face.
QFont DialogFont(const DialogTemplate& tmpl) {
    QFont font = QApplication::font();
    if (tmpl.pointSize > 0) font.setPointSize(tmpl.pointSize);
    return font;
}

// The frame offers only the buttons the template's style asks for.
void SetFrameButtons(WindowImpl* w, DWORD style) {
    Qt::WindowFlags flags = w->top->windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    flags.setFlag(Qt::WindowSystemMenuHint, style & WS_SYSMENU);
    flags.setFlag(Qt::WindowCloseButtonHint, style & WS_SYSMENU);
    flags.setFlag(Qt::WindowMinimizeButtonHint, style & WS_MINIMIZEBOX);
    flags.setFlag(Qt::WindowMaximizeButtonHint, style & WS_MAXIMIZEBOX);
    w->top->setWindowFlags(flags);
}

int ScrollBarHeight(const WindowImpl* w) { return w->hscroll ? w->hscroll->sizeHint().height() : 0; }

int MenuBarHeight(const WindowImpl* w, int width) {
    if (!w->menuBar) return 0;
    int h = w->menuBar->heightForWidth(width);
    return h > 0 ? h : w->menuBar->sizeHint().height();
}

}  // namespace

bool Iconic(const WindowImpl* w) { return w && w->top && w->top->isMinimized(); }

void ClientSize(const WindowImpl* w, int* width, int* height) {
    *width = 0;
    *height = 0;
    if (w && w->control) {
        *width = w->control->width();
        *height = w->control->height();
        return;
    }
    if (!w || !w->client || Iconic(w)) return;
    // The picture is in the server's pixels whatever scale the bars and menus have.
    QSize size = w->programPaints ? devicepx::Size(w->client, w->client->size()) : w->client->size();
    *width = size.width();
    *height = size.height();
}

void Layout(WindowImpl* w) {
    if (!w->top || !w->client) return;
    int width = w->top->width();
    int menuH = MenuBarHeight(w, width);
    int edge = w->clientEdge ? kClientEdge : 0;
    int sbH = ScrollBarHeight(w);
    if (w->menuBar) w->menuBar->setGeometry(0, 0, width, menuH);
    int clientW = std::max(0, width - 2 * edge);
    int clientH = std::max(0, w->top->height() - menuH - 2 * edge - sbH);
    w->client->setGeometry(edge, menuH + edge, clientW, clientH);
    if (w->hscroll) w->hscroll->setGeometry(edge, menuH + edge + clientH, clientW, sbH);
}

void ReportSize(WindowImpl* w) {
    if (!w->wnd || !w->client) return;
    bool iconic = Iconic(w);
    int cw = 0, ch = 0;
    ClientSize(w, &cw, &ch);
    if (iconic == w->reportedIconic && cw == w->reportedWidth && ch == w->reportedHeight) return;
    w->reportedIconic = iconic;
    w->reportedWidth = cw;
    w->reportedHeight = ch;
    UINT type = iconic ? SIZE_MINIMIZED : (w->top->isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED);
    w->wnd->WindowProc(WM_SIZE, type, MAKELPARAM(static_cast<UINT>(cw), static_cast<UINT>(ch)));
}

void ScreenChanged() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* top = dynamic_cast<TopWidget*>(widget);
        WindowImpl* w = top ? top->Impl() : nullptr;
        if (!w || !w->wnd || !w->programPaints || !w->client || !top->isVisible() || Iconic(w)) continue;
        int cw = 0, ch = 0;
        ClientSize(w, &cw, &ch);
        w->wnd->WindowProc(WM_SIZE, top->isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED,
                           MAKELPARAM(static_cast<UINT>(cw), static_cast<UINT>(ch)));
    }
}

std::unique_ptr<WindowImpl> Create(CWnd* wnd, const DialogTemplate& tmpl, WindowImpl* owner) {
    auto w = std::make_unique<WindowImpl>();
    w->tmpl = &tmpl;
    w->clientEdge = tmpl.exStyle & WS_EX_CLIENTEDGE;
    w->programPaints = tmpl.style & WS_HSCROLL;
    w->top = new TopWidget(w.get());
    w->top->setWindowTitle(QString::fromLatin1(tmpl.caption));
    QFont font = DialogFont(tmpl);
    w->top->setFont(font);
    MeasureBaseUnits(w.get(), font);
    // An owned window is a dialog to the window manager, transient for its owner: a tool window's
    // type would be a utility, which some window managers offer to minimise on its own.
    if (owner && owner->top)
        w->top->setParent(owner->top, w->top->windowFlags() | Qt::Dialog);
    else if (tmpl.exStyle & WS_EX_TOOLWINDOW)
        w->top->setWindowFlag(Qt::Tool);
    SetFrameButtons(w.get(), tmpl.style);
    if (tmpl.style & WS_SYSMENU) systemmenu::Create(w.get());
    w->client = new ClientArea(w.get(), w->top, w->programPaints);
    if (tmpl.menuId)
        if (const MenuResource* m = FindMenuResource(tmpl.menuId)) CreateMenuBar(w.get(), *m);
    if (tmpl.style & WS_HSCROLL) CreateScrollBar(w.get());

    // The template size is the area inside frame, caption, menu bar and client edge.
    int innerW = DluX(w.get(), tmpl.cx), innerH = DluY(w.get(), tmpl.cy);
    int edge = w->clientEdge ? kClientEdge : 0;
    w->top->resize(innerW + 2 * edge, innerH + 2 * edge + MenuBarHeight(w.get(), innerW + 2 * edge));
    if (!(tmpl.style & WS_THICKFRAME)) w->top->setFixedSize(w->top->size());
    else SetMinimumSize(w.get());
    Layout(w.get());

    // Bound before the first WM_SIZE, which arrives during creation, before the controls.
    w->wnd = wnd;
    wnd->m_hWnd = w.get();
    ReportSize(w.get());
    CreateControls(w.get());
    return w;
}

void Show(WindowImpl* w) {
    // An owned window is a dialog of its owner, which has the taskbar entry.
    if (w->top->parentWidget() && !w->top->isVisible()) display::KeepOffTaskbar(static_cast<unsigned long>(w->top->winId()));
    w->top->show();
    w->top->raise();
    w->top->activateWindow();
    windowwatch::Start(w);
    // Named so that a second X client (a test, xwininfo) can tell the client area apart. Only
    // now: asking Qt for the native window before the first show loses it.
    if (w->programPaints && w->client) display::NameWindow(static_cast<unsigned long>(w->client->winId()), "orbisk-client");
}

void Destroy(WindowImpl* w) {
    if (!w) return;
    windowwatch::Stop(w);
    // A window that goes in the middle of a drag ends it first, so its frame is repaired.
    pointer::CaptureLost(w);
    for (auto& [id, timer] : w->timers) timer->stop();
    w->timers.clear();
    // Bound controls go with their dialog; their program objects outlive them.
    for (ControlImpl& c : w->controls)
        if (c.window && c.window->wnd) c.window->wnd->m_hWnd = nullptr;
    if (w->wnd) w->wnd->m_hWnd = nullptr;
    w->wnd = nullptr;
    if (w->top) {
        w->top->hide();
        delete w->top.data();
    }
}

void Post(WindowImpl* w, UINT message, WPARAM wp, LPARAM lp) {
    QPointer<TopWidget> guard = w->top;
    QMetaObject::invokeMethod(
        w->top, [w, guard, message, wp, lp] { if (guard && w->wnd) w->wnd->WindowProc(message, wp, lp); },
        Qt::QueuedConnection);
}

ControlImpl* FindControl(WindowImpl* dialog, int id) {
    if (!dialog) return nullptr;
    for (ControlImpl& c : dialog->controls)
        if (c.id == id && c.widget) return &c;
    return nullptr;
}

void SetOnTop(WindowImpl* w, bool on) {
    w->onTop = on;
    if (!w->top) return;
    // On a window that exists, the flag changes the EWMH above state without an unmap.
    if (QWindow* handle = w->top->windowHandle())
        handle->setFlag(Qt::WindowStaysOnTopHint, on);
    else
        w->top->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (w->top->isVisible()) {
        w->top->raise();
        w->top->activateWindow();
    }
}

}  // namespace windowimpl
