/*
 * Carries out menu calls on the Qt actions held in a MenuImpl, finding an item by its command id.
 */
#include <QAction>

#include "platform/Menu.h"
#include "platform/Trace.h"
#include "platform/qt/MenuImpl.h"

namespace {

QAction* Find(MenuImpl* m, UINT id) {
    if (!m) return nullptr;
    // An action Qt has destroyed reads as null here and is skipped; with duplicate ids the first
    // live one wins.
    for (auto& [itemId, action] : m->items)
        if (itemId == id && action) return action;
    return nullptr;
}

}  // namespace

UINT CMenu::CheckMenuItem(UINT idCheckItem, UINT check) {
    QAction* a = Find(m_impl, idCheckItem);
    if (!a) return static_cast<UINT>(-1);
    UINT previous = a->isChecked() ? MF_CHECKED : MF_UNCHECKED;
    // Qt shows a check mark only on a checkable action, so this comes before setChecked.
    a->setCheckable(true);
    a->setChecked((check & MF_CHECKED) != 0);
    trace::Event("check", {static_cast<long>(idCheckItem), a->isChecked() ? long{MF_CHECKED} : long{MF_UNCHECKED}});
    return previous;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idNewItem, const char* text) {
    if (!m_impl || !m_impl->popup) return FALSE;
    if (flags & MF_SEPARATOR) {
        // A separator is not recorded in items, so no id finds it.
        m_impl->popup->addSeparator();
        return TRUE;
    }
    QAction* a = m_impl->popup->addAction(QString::fromLatin1(text ? text : ""));
    m_impl->items.emplace_back(static_cast<UINT>(idNewItem), a);
    return TRUE;
}
