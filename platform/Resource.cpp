/*
 * Keeps one set of resource tables and answers lookups by number with a linear scan. Registering
 * replaces the whole set, and duplicates resolve to the first match.
 */
#include "platform/Resource.h"

namespace {

ResourceSet g_set{};

template <class T>
const T* FindById(std::span<const T> items, UINT id) {
    for (const T& item : items)
        if (item.id == id) return &item;
    return nullptr;
}

}  // namespace

// Copies only the spans; the tables behind them must outlive every lookup.
void RegisterResources(const ResourceSet& set) { g_set = set; }

const DialogTemplate* FindDialogTemplate(UINT id) { return FindById(g_set.dialogs, id); }
const MenuResource* FindMenuResource(UINT id) { return FindById(g_set.menus, id); }
const IconResource* FindIconResource(UINT id) { return FindById(g_set.icons, id); }
const CursorResource* FindCursorResource(UINT id) { return FindById(g_set.cursors, id); }

const char* FindStringResource(UINT id) {
    const StringResource* s = FindById(g_set.strings, id);
    return s ? s->text : nullptr;
}
