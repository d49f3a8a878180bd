// The layer's own Xlib connection. Kept apart from Qt's, so that the screen reads and writes
// the program makes are ordered among themselves and X errors on them are ours to swallow.
// Include this only in .cpp files, after any Qt header.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstddef>

#include "platform/PixelFormat.h"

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
// The root visual's pixels, as the bitmaps see them.
const PixelFormat& ScreenFormat();
// Bits a screen pixel takes in an image: 16 or 32 on the screens served.
int ScreenBitsPerPixel();
// True when screen images are the bitmaps' own 32-bit 0x00RRGGBB layout: no conversion.
bool IsDirect32();
// Empty when the screen's visual can be read and painted; otherwise why not, in a few words.
const char* WhyUnsupported();

// Applies a RandR screen change read off the connection; false for any other event.
bool TakeScreenEvent(XEvent& event);

// X errors are recorded, each written to the trace, and the program carries on; returns the
// count so far.
unsigned long ErrorCount();

}  // namespace xconn
