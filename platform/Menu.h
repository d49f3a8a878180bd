// Menus: the menu bar from a resource and the window's own system menu.
#pragma once

#include "platform/Types.h"

struct MenuImpl;

class CMenu {
public:
    explicit CMenu(MenuImpl* impl) : m_impl(impl) {}

    // Returns the previous state (MF_CHECKED or MF_UNCHECKED), -1 when no item has that id.
    // Lookup by command searches nested pop-ups.
    UINT CheckMenuItem(UINT idCheckItem, UINT check);
    BOOL AppendMenu(UINT flags, UINT_PTR idNewItem = 0, const char* text = nullptr);

    MenuImpl* Impl() const { return m_impl; }

private:
    MenuImpl* m_impl;
};
