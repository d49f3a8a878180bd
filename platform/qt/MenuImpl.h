// A menu of the layer: the actions of a menu bar or of a window's own system menu, by command id.
#pragma once

#include <QAction>
#include <QMenu>
#include <QPointer>

#include <utility>
#include <vector>

#include "platform/Menu.h"

struct MenuImpl {
    std::vector<std::pair<UINT, QPointer<QAction>>> items;
    QPointer<QMenu> popup;  // the system menu's pop-up; the menu bar has none
    CMenu handle{this};
};
