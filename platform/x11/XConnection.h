// The Xlib backend: everything of the layer that reads or writes pixels on the X server.
// Implements
//  - Gdi.h: drawing surfaces (the screen, windows' client areas, memory), bitmaps as pooled
//    shared-memory pixel buffers, BitBlt, StretchBlt, the inverted focus rectangle and lines on
//    the screen, the pointer position and the screen metrics (Surfaces.cpp, PixelBuffer.cpp);
//    screens of other pixel formats through converted images (NativeImage.cpp); under a
//    compositing manager the inverted figure shown by overlay windows instead of on the root
//    (DisplayFigure.cpp, ScreenFigure.cpp, OverlayWindows.cpp, OverlayMemory.cpp,
//    Compositor.cpp)
//  - seam/Display.h: the connection, window names, keyboard moves and sizes, and settling
//    what drawing left waiting after each message, for the Qt backend (Display.cpp)
//  - seam/FrameRepair.h: the screen made whole after a drag (FrameRepair.cpp)
//  - seam/Monitors.h, seam/FrameExtents.h: the monitors and work area, and the window manager's
//    frame around a window, for placing windows (Monitors.cpp, FrameExtents.cpp)
//  - seam/WindowEvents.h: what other clients do to the program's windows (WindowEvents.cpp)
//  - seam/FocusEvents.h, seam/PointerEvents.h: Qt's own X events read for the Qt backend
//    (FocusEvents.cpp, PointerEvents.cpp)
//  - the connection itself, X errors to the trace, RandR screen changes (XConnection.cpp)
// Asks of the Qt backend, through seam/NativeWindow.h only: which native window a window's
// client area is and whether drawing into it reaches the screen. Windows, widgets, text and
// input are not here: they are the Qt backend's.
//
// This header: the layer's own Xlib connection. Kept apart from Qt's, so that the screen reads
// and writes the program makes are ordered among themselves and X errors on them are ours to
// swallow.
// Include this only in .cpp files, after any Qt header.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstddef>

#include "platform/PixelFormat.h"
#include "platform/PixelOps.h"

namespace xconn {

// Opens the connection once; false when no X display can be reached.
bool Open();
Display* Dpy();
Window Root();
int ScreenWidth();
int ScreenHeight();
// Whether r lies wholly on the screen, as last seen.
bool OnScreen(const PixelRect& r);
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

// A reply was just read: the server had handled everything this connection sent, and every
// event it sent before is queued. Until something more is sent, the handler ends or a screen
// copy was made at that moment, it serves as a round trip would.
void NoteReply();
bool Synced();
// A later moment is wanted from here on, for copies; looks at the events still trust the reply
// until the handler ends.
void ForgetReply();
// The handler ended: the next look at the events reads the socket.
void EndHandler();
// An error XCB handed back with the reply it stands for, which Xlib's handler never sees:
// recorded, and told, as that handler does.
void Refused(int errorCode, int majorCode, int minorCode, unsigned long resource);
// Replies waited for through XCB read events off the connection while Xlib's count of requests
// stands still: the window watch's next look then reads the connection once more.
void NoteReadOutsideXlib();
// Whether that happened since the last time this was asked.
bool ReadOutsideXlib();
// Takes the next event of the type that has come in: from the queue alone while the handler has
// sent nothing since a reply (it brought everything before it), otherwise also from what waits
// on the socket.
bool NextEvent(int type, XEvent* event);
// XFlush, unless nothing was asked since the last: an empty flush still reads the socket.
void Flush();

// X errors are recorded, each written to the trace, and the program carries on; returns the
// count so far. An error that changes what the user sees (a screen read or a picture put
// refused) is also told on standard error, once for each request and error.
unsigned long ErrorCount();

// Runs once when the connection dies, with Dpy() null; the program then exits 1. Sets the
// connection's error handlers again too: Xlib has one set for the whole process, and the
// toolkit sets its own when it starts, so this comes after it.
void SetLostHandler(void (*handler)());
// A new connection to the same display, for the last words of a program whose connection died.
bool Reopen();

}  // namespace xconn
