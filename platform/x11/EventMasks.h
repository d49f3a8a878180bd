// The one owner of the layer connection's event selection on each window. XSelectInput replaces
// the connection's whole mask on a window, so every part that wants events from a window adds
// its bits here and takes them away when done; a bit stays selected while anyone holds it.
// Include this only in .cpp files, after any Qt header.
#pragma once

#include <X11/Xlib.h>

namespace eventmask {

void Add(Window window, long bits);
void Remove(Window window, long bits);

}  // namespace eventmask
