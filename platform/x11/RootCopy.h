// Root reads by way of a pixmap. A core GetImage of the root makes the server first paint what
// is pending in the windows it composites onto it itself (those of another depth, as ARGB
// windows are), and the damage that painting reports is written into the reply, between its
// header and its pixels: the connection's byte stream is out of step from there on. A CopyArea
// of the root into a pixmap paints the same, but its damage goes out as events of their own,
// and a GetImage of the pixmap paints nothing.
// Include this only in .cpp files, after any Qt header.
#pragma once

#include "platform/PixelOps.h"
#include "platform/x11/XConnection.h"

namespace rootcopy {

// Where a GetImage finds the root's pixels under r: at (x, y) of the drawable.
struct Source {
    Drawable drawable = 0;
    int x = 0;
    int y = 0;
};

// Copies the rectangle into the layer's scratch pixmap, at its top-left. A rectangle not on the
// screen as last seen is left to the root itself, which refuses it (BadMatch) if it truly is
// off, so the read fails as before.
Source Copy(const PixelRect& r);

// The root's pixels under (x, y, w, h), as a plain image through Copy; nullptr if none came.
XImage* GetImage(int x, int y, int w, int h);

}  // namespace rootcopy
