// What the running window manager says it offers. Include this only in .cpp files, after any
// Qt header.
#pragma once

#include <X11/Xlib.h>

namespace windowmanager {

// Whether _NET_SUPPORTED on the root lists `atom`; false without an EWMH window manager. Read
// anew on each call, since window managers are replaced.
bool Supports(Atom atom);

}  // namespace windowmanager
