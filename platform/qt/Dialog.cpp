#include <QAbstractButton>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/Dialog.h"
#include "platform/WinApp.h"
#include "platform/qt/BackendState.h"
#include "platform/qt/DevicePixels.h"
#include "platform/qt/FocusCues.h"
#include "platform/qt/WindowImpl.h"
#include "platform/qt/Widgets.h"
#include "platform/seam/FrameExtents.h"
#include "platform/seam/Monitors.h"

namespace {

qtbackend::ModalDialogs& Modal() { return qtbackend::Get().modal; }

WindowImpl* FindOwner(CWnd* parent, CDialog* self) {
    CWnd* owner = parent;
    if (!owner && AfxGetApp()) owner = AfxGetApp()->m_pMainWnd;
    if (!owner || owner == self || !owner->m_hWnd) return nullptr;
    return owner->m_hWnd;
}

QRect ToQt(const monitors::Area& a) { return {a.x, a.y, a.width, a.height}; }

// Where the window itself goes so that its whole frame is centred on `area` and kept inside
// `bounds`.
QPoint CentredPosition(QSize size, const windowframe::Extents& frame, const QRect& area, const QRect& bounds) {
    QSize outer(size.width() + frame.left + frame.right, size.height() + frame.top + frame.bottom);
    QPoint pos = area.topLeft() + QPoint((area.width() - outer.width()) / 2, (area.height() - outer.height()) / 2);
    pos.setX(std::clamp(pos.x(), bounds.left(), std::max(bounds.left(), bounds.right() + 1 - outer.width())));
    pos.setY(std::clamp(pos.y(), bounds.top(), std::max(bounds.top(), bounds.bottom() + 1 - outer.height())));
    return pos + QPoint(frame.left, frame.top);
}

// A template at 0,0 with no owner is centred on the primary display's work area; an owned one
// on its owner, inside the whole work area. All in the server's pixels, as the window manager
// and the monitors count them.
void Place(WindowImpl* w, WindowImpl* owner, const windowframe::Extents& frame) {
    QWidget* top = w->top;
    bool owned = owner && owner->top;
    QRect area = owned ? devicepx::Global(owner->top, owner->top->frameGeometry()) : ToQt(monitors::PrimaryWorkArea());
    QRect bounds = owned ? ToQt(monitors::WorkArea()) : area;
    QPoint pos = devicepx::FromGlobal(top, CentredPosition(devicepx::Size(top, top->size()), frame, area, bounds));
    // The window's own geometry, not Qt's idea of where its frame is, which it only learns later.
    if (pos != top->geometry().topLeft()) top->setGeometry(QRect(pos, top->size()));
}

// A window manager that tells the frame only once the window is mapped, or never in a property,
// gets the window centred again as soon as the frame is seen, once.
void PlaceWhenFramed(WindowImpl* w, WindowImpl* owner) {
    constexpr int kPeriodMs = 10, kTries = 100;
    auto* timer = new QTimer(w->top);
    auto tries = std::make_shared<int>(0);
    QPointer<TopWidget> ownerTop = owner ? owner->top : nullptr;
    QObject::connect(timer, &QTimer::timeout, timer, [w, owner, ownerTop, timer, tries] {
        windowframe::Extents frame;
        if (windowframe::Framed(static_cast<unsigned long>(w->top->winId()), &frame)) {
            Place(w, ownerTop ? owner : nullptr, frame);
            timer->deleteLater();
        } else if (++*tries >= kTries) {
            timer->deleteLater();
        }
    });
    timer->start(kPeriodMs);
}

void FocusFirstTabStop(WindowImpl* w) {
    for (ControlImpl& c : w->controls)
        if (c.widget && c.widget->isVisible() && c.widget->isEnabled() && c.widget->focusPolicy() != Qt::NoFocus) {
            c.widget->setFocus();
            return;
        }
    // No control can take it: the dialog itself holds the keyboard focus.
    w->top->setFocus();
}

}  // namespace

CDialog::CDialog(UINT templateId, CWnd* parent) : m_templateId(templateId), m_pParent(parent) {}

CDialog::~CDialog() = default;

const MessageMap* CDialog::GetThisMessageMap() {
    static const MessageMap map{CWnd::GetThisMessageMap(), {}};
    return &map;
}

const MessageMap* CDialog::GetMessageMap() const { return GetThisMessageMap(); }

INT_PTR CDialog::DoModal() {
    const DialogTemplate* tmpl = FindDialogTemplate(m_templateId);
    if (!tmpl) return -1;
    focuscues::Watch();
    WindowImpl* owner = FindOwner(m_pParent, this);
    if (owner && owner->top) owner->top->setEnabled(false);
    std::unique_ptr<WindowImpl> impl = windowimpl::Create(this, *tmpl, owner);
    WindowImpl* w = impl.get();
    w->top->setWindowModality(owner ? Qt::ApplicationModal : Qt::NonModal);
    if (owner && owner->onTop) windowimpl::SetOnTop(w, true);
    bool setFocus = SendMessage(WM_INITDIALOG, 0, 0) != FALSE;
    // Asked to close before it could be shown (a signal at start): closed as its close box
    // would, never shown.
    if (Modal().closingAll && !w->ended) SendMessage(WM_CLOSE, 0, 0);
    if (!w->ended) {
        windowframe::Extents frame;
        bool known = windowframe::Request(static_cast<unsigned long>(w->top->winId()), &frame);
        Place(w, owner, frame);
        windowimpl::Show(w);
        if (!known) PlaceWhenFramed(w, owner);
        if (setFocus) FocusFirstTabStop(w);
        // Only once the focus is in place: set before the window is shown, the cue did not show.
        focuscues::Prepare(w->top);
        QEventLoop loop;
        w->loop = &loop;
        Modal().running.push_back(w);
        if (Modal().closingAll) windowimpl::Post(w, WM_CLOSE, 0, 0);
        if (!w->ended) loop.exec();
        std::erase(Modal().running, w);
        w->loop = nullptr;
    }
    int result = w->result;
    // The owner comes back before the dialog goes, so that activation returns to it.
    if (owner && owner->top) {
        owner->top->setEnabled(true);
        owner->top->activateWindow();
    }
    windowimpl::Destroy(w);
    // Once more when it has gone: a window manager that hands the focus on as the dialog unmaps
    // (fluxbox) may give it to neither.
    if (owner && owner->top) owner->top->activateWindow();
    // Each dialog is closed once the one inside it has ended, from the loop it runs.
    if (Modal().closingAll && !Modal().running.empty()) windowimpl::Post(Modal().running.back(), WM_CLOSE, 0, 0);
    return result;
}

void windowimpl::CloseModalDialogs() {
    Modal().closingAll = true;
    if (Modal().running.empty()) return;
    WindowImpl* innermost = Modal().running.back();
    if (innermost->wnd) innermost->wnd->SendMessage(WM_CLOSE, 0, 0);
}

void CDialog::EndDialog(int result) {
    if (!m_hWnd) return;
    m_hWnd->ended = true;
    m_hWnd->result = result;
    if (m_hWnd->loop) m_hWnd->loop->quit();
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    UpdateData(TRUE);
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

BOOL CDialog::OnCmdMsg(UINT id) {
    if (id == static_cast<UINT>(IDOK)) {
        OnOK();
        return TRUE;
    }
    if (id == static_cast<UINT>(IDCANCEL)) {
        OnCancel();
        return TRUE;
    }
    return FALSE;
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog();
        case WM_CLOSE:
            // A dialog's close box is its cancel.
            return SendMessage(WM_COMMAND, IDCANCEL, 0);
        case WM_KEYDOWN:
            if (wParam == VK_F1) return SendMessage(WM_COMMAND, ID_HELP, 0);
            return 0;
        default:
            return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    if (dx->m_bSaveAndValidate || control.m_hWnd || !dx->m_pDlgWnd) return;
    ControlImpl* c = windowimpl::FindControl(dx->m_pDlgWnd->m_hWnd, id);
    if (!c) return;
    c->window = std::make_unique<WindowImpl>();
    c->window->wnd = &control;
    c->window->control = c->widget;
    control.m_hWnd = c->window.get();
}

void CDialog::CheckDlgButton(int id, UINT check) {
    ControlImpl* c = windowimpl::FindControl(m_hWnd, id);
    if (auto* box = c ? qobject_cast<QAbstractButton*>(c->widget.data()) : nullptr) box->setChecked(check == BST_CHECKED);
}

UINT CDialog::IsDlgButtonChecked(int id) const {
    ControlImpl* c = windowimpl::FindControl(m_hWnd, id);
    auto* box = c ? qobject_cast<QAbstractButton*>(c->widget.data()) : nullptr;
    return box && box->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}
