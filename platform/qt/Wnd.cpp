/*
 * Carries the program's window calls over to the Qt widgets behind m_hWnd and routes messages to
 * the program's handlers. SendMessage and the timers enter through WindowProc, which chooses
 * between the command route, a handler from the message maps and DefWindowProc, then flushes what
 * was drawn. Default lets a handler fall back on the standard behaviour for the message in
 * progress, remembered in m_current. Scroll range and position live in the WindowImpl record, so
 * they can be set and read back even where there is no scroll bar widget.
 */
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstring>

#include "platform/Gdi.h"
#include "platform/Menu.h"
#include "platform/Trace.h"
#include "platform/WinApp.h"
#include "platform/Wnd.h"
#include "platform/qt/ControlProc.h"
#include "platform/qt/DevicePixels.h"
#include "platform/qt/IconCache.h"
#include "platform/qt/MenuImpl.h"
#include "platform/qt/SystemMenu.h"
#include "platform/qt/WindowImpl.h"
#include "platform/qt/Widgets.h"
#include "platform/seam/Display.h"
#include "platform/seam/ScreenSource.h"

// Markers only: SetWindowPos recognises these two by address, so a copy of either would not change
// the stacking.
const CWnd wndTopMost;
const CWnd wndNoTopMost;

CWnd::CWnd() = default;
CWnd::~CWnd() = default;

// The root of the map chain: its null base ends the search in WindowProc, and being static it
// outlives every caller.
const MessageMap* CWnd::GetThisMessageMap() {
    static const MessageMap map{nullptr, {}};
    return &map;
}

const MessageMap* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    trace::Message(this, message, wParam, lParam);
    ProfileBatch batch;
    // Handlers can send further messages, so the outer one is kept here and put back afterwards.
    // Without that, Default called after a nested SendMessage would act on the inner message.
    Current saved = m_current;
    m_current = {message, wParam, lParam};
    LRESULT result = 0;
    if (message == WM_COMMAND) {
        result = OnCommand(wParam, lParam);
    } else {
        MessageHandler handler = nullptr;
        // Searches from the most derived class toward the base, and the first match wins, so a
        // derived entry hides a base entry for the same message.
        for (const MessageMap* map = GetMessageMap(); map && !handler; map = map->base)
            for (const MessageEntry& e : map->entries)
                if (e.message == message) {
                    handler = e.handler;
                    break;
                }
        result = handler ? handler(*this, wParam, lParam) : DefWindowProc(message, wParam, lParam);
    }
    // What the handler drew on the screen shows before the next event.
    GdiFlush();
    m_current = saved;
    display::Settle();
    return result;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return WindowProc(message, wParam, lParam);
}

LRESULT CWnd::Default() { return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam); }

// Reached for messages without a map entry, and from handlers through Default. The bound control
// is tested first, so even WM_SYSCOMMAND and WM_SETICON go to it rather than to the branches
// below.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A bound control keeps its own behaviour for what its program object leaves alone.
    if (m_hWnd && m_hWnd->control) return controlproc::Default(m_hWnd, message, wParam, lParam);
    if (message == WM_SYSCOMMAND) return systemmenu::DefaultCommand(this, m_hWnd, wParam);
    // Qt keeps one icon with both images and offers each size where it fits.
    if (message == WM_SETICON && m_hWnd && m_hWnd->top)
        m_hWnd->top->setWindowIcon(iconcache::ToQIcon(reinterpret_cast<HICON>(lParam)));
    return 0;
}

// The command id is the low word of wParam. The window is asked first, and the application only if
// the window declines; with no application the command counts as unhandled.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) {
    UINT id = LOWORD(wParam);
    if (OnCmdMsg(id)) return TRUE;
    CWinApp* app = AfxGetApp();
    return app ? app->OnCmdMsg(id) : FALSE;
}

BOOL CWnd::OnCmdMsg(UINT) { return FALSE; }

void CWnd::SetWindowText(const char* text) {
    if (m_hWnd && m_hWnd->top) m_hWnd->top->setWindowTitle(QString::fromLatin1(text));
}

int CWnd::GetWindowText(char* buffer, int maxCount) const {
    if (!buffer || maxCount <= 0) return 0;
    QByteArray text;
    if (m_hWnd && m_hWnd->control)
        text = m_hWnd->control->property("text").toString().toLatin1();  // a label's or a button's, as given
    else if (m_hWnd && m_hWnd->top)
        text = m_hWnd->top->windowTitle().toLatin1();
    // Leaves room for the terminator: with maxCount 5, a title of seven characters yields four and
    // a null. The count returned excludes the null.
    int n = std::min<int>(static_cast<int>(text.size()), maxCount - 1);
    std::memcpy(buffer, text.constData(), static_cast<std::size_t>(n));
    buffer[n] = '\0';
    return n;
}

void CWnd::GetClientRect(CRect* rect) const {
    int w = 0, h = 0;
    windowimpl::ClientSize(m_hWnd, &w, &h);
    *rect = CRect{0, 0, w, h};
}

void CWnd::GetWindowRect(CRect* rect) const {
    *rect = CRect{};
    if (!m_hWnd || !m_hWnd->top) return;
    // On the root, as the screen copies and the frame that spares this window are.
    QRect g = devicepx::Global(m_hWnd->top, m_hWnd->top->frameGeometry());
    // The right and bottom edges are exclusive, hence left plus width: QRect's own right() is one
    // less, 399 rather than 400 for a left of 100 and a width of 300.
    desktoppixels::Point from = screensource::FromX({g.left(), g.top()});
    desktoppixels::Point to = screensource::FromX({g.left() + g.width(), g.top() + g.height()});
    *rect = CRect{from.x, from.y, to.x, to.y};
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
    if (!m_hWnd || !m_hWnd->top) return FALSE;
    if (insertAfter == &wndTopMost || insertAfter == &wndNoTopMost)
        windowimpl::SetOnTop(m_hWnd, insertAfter == &wndTopMost);
    if (!(flags & SWP_NOMOVE)) m_hWnd->top->move(devicepx::FromGlobal(m_hWnd->top, QPoint(x, y)));
    if (!(flags & SWP_NOSIZE)) m_hWnd->top->resize(devicepx::FromSize(m_hWnd->top, QSize(cx, cy)));
    return TRUE;
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs) {
    if (!m_hWnd || !m_hWnd->top) return 0;
    // A known id finds its existing QTimer, so setting it again restarts that timer with the new
    // interval instead of adding a second. The top-level widget owns the timers, and they repeat
    // until stopped.
    QTimer*& timer = m_hWnd->timers[id];
    if (!timer) {
        timer = new QTimer(m_hWnd->top);
        timer->setTimerType(Qt::PreciseTimer);
        WindowImpl* impl = m_hWnd;
        QObject::connect(timer, &QTimer::timeout, timer, [impl, id] {
            if (impl->wnd) impl->wnd->WindowProc(WM_TIMER, id, 0);
        });
    }
    timer->start(static_cast<int>(elapseMs));
    return id;
}

void CWnd::SetScrollRange(int, int minPos, int maxPos, BOOL) {
    if (!m_hWnd) return;
    m_hWnd->scrollMin = minPos;
    m_hWnd->scrollMax = maxPos;
    // The old position is pulled into the new range: 80 becomes 50 when the range shrinks to
    // 0..50. The inner max keeps the clamp's bounds ordered if maxPos is below minPos.
    m_hWnd->scrollPos = std::clamp(m_hWnd->scrollPos, minPos, std::max(minPos, maxPos));
    if (m_hWnd->hscroll) {
        QSignalBlocker block(m_hWnd->hscroll);
        m_hWnd->hscroll->setRange(minPos, maxPos);
        m_hWnd->hscroll->setValue(m_hWnd->scrollPos);
    }
}

void CWnd::GetScrollRange(int, int* minPos, int* maxPos) const {
    *minPos = m_hWnd ? m_hWnd->scrollMin : 0;
    *maxPos = m_hWnd ? m_hWnd->scrollMax : 0;
}

int CWnd::SetScrollPos(int, int pos, BOOL) {
    if (!m_hWnd) return 0;
    int previous = m_hWnd->scrollPos;
    m_hWnd->scrollPos = std::clamp(pos, m_hWnd->scrollMin, std::max(m_hWnd->scrollMin, m_hWnd->scrollMax));
    if (m_hWnd->hscroll) {
        // Unblocked, moving the slider would be reported as a user's action and come back to the
        // program as WM_HSCROLL.
        QSignalBlocker block(m_hWnd->hscroll);
        // Within a user's action Qt adopts the slider position once the action's signal returns,
        // so the thumb must already stand where the program wants it.
        m_hWnd->hscroll->setSliderPosition(m_hWnd->scrollPos);
        m_hWnd->hscroll->setValue(m_hWnd->scrollPos);
    }
    trace::Event("scrollpos", {m_hWnd->scrollPos, 0});
    return previous;
}

int CWnd::GetScrollPos(int) const { return m_hWnd ? m_hWnd->scrollPos : 0; }

// With revert set, the menu is reset and null returned; otherwise the pointer is to a menu the
// window still owns.
CMenu* CWnd::GetSystemMenu(BOOL revert) {
    if (!m_hWnd || !m_hWnd->systemMenu) return nullptr;
    if (!revert) return &m_hWnd->systemMenu->handle;
    systemmenu::Reset(m_hWnd);
    return nullptr;
}

HDC CWnd::GetDC() { return ::GetDC(m_hWnd); }

int CWnd::ReleaseDC(HDC dc) { return ::ReleaseDC(m_hWnd, dc); }

HDC CWnd::BeginPaint(PAINTSTRUCT* paint) { return ::BeginPaint(m_hWnd, paint); }

BOOL CWnd::EndPaint(const PAINTSTRUCT* paint) { return ::EndPaint(m_hWnd, paint); }

// The widget pointers are QPointers and turn null when Qt destroys the widget, so a record whose
// widgets have gone no longer counts as a window.
BOOL IsWindow(HWND window) { return window && (window->top || window->control); }
