// The parts a window is built of, each in a file of its own: the menu bar and scroll bar,
// and the controls of a template.
#pragma once

#include <cmath>

#include "platform/qt/WindowImpl.h"

namespace windowimpl {

inline int DluX(const WindowImpl* w, int dlu) { return static_cast<int>(std::lround(dlu * w->baseUnitX / 4.0)); }
inline int DluY(const WindowImpl* w, int dlu) { return static_cast<int>(std::lround(dlu * w->baseUnitY / 8.0)); }

void CreateMenuBar(WindowImpl* w, const MenuResource& res);
void CreateScrollBar(WindowImpl* w);
// Small enough for any use, large enough that the menu bar stays on one line, the scroll bar
// keeps its arrows and thumb, and the picture keeps a few pixels.
void SetMinimumSize(WindowImpl* w);
// In template order, which is the tab and the drawing order too.
void CreateControls(WindowImpl* w);

}  // namespace windowimpl
