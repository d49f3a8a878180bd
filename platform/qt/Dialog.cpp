#include <QAbstractButton>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "platform/Dialog.h"
#include "platform/WinApp.h"
#include "platform/qt/WindowImpl.h"
#include "platform/qt/Widgets.h"

namespace {

// The dialogs running modally, innermost last; and whether all of them are being closed.
std::vector<WindowImpl*> g_modal;
bool g_closingAll = false;

// Where no screen can be asked (none attached yet), a work area of the smallest common size.
constexpr QRect kFallbackWorkArea(0, 0, 1024, 768);

WindowImpl* FindOwner(CWnd* parent, CDialog* self) {
    CWnd* owner = parent;
    if (!owner && AfxGetApp()) owner = AfxGetApp()->m_pMainWnd;
    if (!owner || owner == self || !owner->m_hWnd) return nullptr;
    return owner->m_hWnd;
}

// A template at 0,0 with no owner is centred on the work area; an owned one on its owner.
void Place(WindowImpl* w, WindowImpl* owner) {
    QWidget* top = w->top;
    QRect area = owner && owner->top ? owner->top->frameGeometry() : QRect();
    QRect work = top->screen() ? top->screen()->availableGeometry() : kFallbackWorkArea;
    if (area.isNull()) area = work;
    QPoint pos = area.center() - QPoint(top->width() / 2, top->height() / 2);
    pos.setX(std::clamp(pos.x(), work.left(), std::max(work.left(), work.right() + 1 - top->width())));
    pos.setY(std::clamp(pos.y(), work.top(), std::max(work.top(), work.bottom() + 1 - top->height())));
    top->move(pos);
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
    WindowImpl* owner = FindOwner(m_pParent, this);
    if (owner && owner->top) owner->top->setEnabled(false);
    std::unique_ptr<WindowImpl> impl = windowimpl::Create(this, *tmpl, owner);
    WindowImpl* w = impl.get();
    w->top->setWindowModality(owner ? Qt::ApplicationModal : Qt::NonModal);
    if (owner && owner->onTop) windowimpl::SetOnTop(w, true);
    BOOL setFocus = SendMessage(WM_INITDIALOG, 0, 0);
    if (!w->ended) {
        Place(w, owner);
        windowimpl::Show(w);
        if (setFocus) FocusFirstTabStop(w);
        QEventLoop loop;
        w->loop = &loop;
        g_modal.push_back(w);
        if (!w->ended) loop.exec();
        std::erase(g_modal, w);
        w->loop = nullptr;
    }
    int result = w->result;
    // The owner comes back before the dialog goes, so that activation returns to it.
    if (owner && owner->top) {
        owner->top->setEnabled(true);
        owner->top->activateWindow();
    }
    windowimpl::Destroy(w);
    // Each dialog is closed once the one inside it has ended, from the loop it runs.
    if (g_closingAll && !g_modal.empty()) windowimpl::Post(g_modal.back(), WM_CLOSE, 0, 0);
    return result;
}

void windowimpl::CloseModalDialogs() {
    if (g_modal.empty()) return;
    g_closingAll = true;
    WindowImpl* innermost = g_modal.back();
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
