/*
 * Carries out combo box calls on the QComboBox behind the window; without one, ResetContent does
 * nothing and the other calls return CB_ERR.
 */
#include "platform/ComboBox.h"

#include <QComboBox>

#include "platform/qt/WindowImpl.h"

namespace {

QComboBox* Box(const CWnd& w) { return w.m_hWnd ? qobject_cast<QComboBox*>(w.m_hWnd->control.data()) : nullptr; }

}  // namespace

void CComboBox::ResetContent() {
    if (QComboBox* b = Box(*this)) b->clear();
}

int CComboBox::AddString(const char* text) {
    QComboBox* b = Box(*this);
    if (!b) return CB_ERR;
    b->addItem(QString::fromLatin1(text ? text : ""));
    return b->count() - 1;
}

int CComboBox::SetCurSel(int index) {
    QComboBox* b = Box(*this);
    if (!b) return CB_ERR;
    bool valid = index >= 0 && index < b->count();
    // Index -1 clears the selection in Qt, so an index out of range deselects and returns CB_ERR.
    b->setCurrentIndex(valid ? index : -1);
    return valid ? index : CB_ERR;
}

int CComboBox::GetCurSel() const {
    QComboBox* b = Box(*this);
    return b && b->currentIndex() >= 0 ? b->currentIndex() : CB_ERR;
}
