// The layer's own Xlib connection. Kept apart from Qt's, so that the screen reads and writes
// the program makes are ordered among themselves and X errors on them are ours to swallow.
// Include this only in .cpp files, after any Qt header.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstddef>

namespace xconn {

// Opens the connection once; false when no X display can be reached.
bool Open();
Display* Dpy();
Window Root();
int ScreenWidth();
int ScreenHeight();
Visual* RootVisual();
int RootDepth();
bool HasShm();
void DisableShm();

// X errors are recorded, each written to the trace, and the program carries on; returns the
// count so far.
unsigned long ErrorCount();

}  // namespace xconn
