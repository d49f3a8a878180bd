// The system menu's Move and Size led by the layer itself, where the window manager leads
// neither (twm offers no such request; fluxbox lists it but leaves the keyboard and the window
// alone). Private to platform/.
#pragma once

struct WindowImpl;

namespace movesize {

enum class Mode { Move, Size };

// Takes the keyboard and the pointer for the window: the arrow keys and the pointer move it, or
// an edge of it, Enter or the left button keeps the result, Escape or the right button puts it
// back. Nothing when the keyboard is taken already, as while the window manager leads.
void Start(WindowImpl* w, Mode mode);

// After asking the window manager to lead: if a moment later it has not taken the keyboard
// from the window, the layer leads instead.
void StartUnlessTaken(WindowImpl* w, Mode mode);

}  // namespace movesize
