// The keyboard focus as the X server reports it on Qt's own connection. Private to platform/.
#pragma once

namespace focusevents {

// Whether a native event of Qt's connection (an xcb_generic_event_t) is a focus-out that
// happened while a grab held the keyboard: the grab still gets every key, so nothing the
// program shows has lost the keyboard.
bool LostWhileGrabbed(const void* event);
// Whether it is a focus-out because another client took the keyboard with a grab, as a window
// manager does when it leads a move.
bool LostToGrab(const void* event);

}  // namespace focusevents
