// Copies a screen rectangle, whatever covers it, the magnifier's own window included.
#pragma once

#include "platform/Gdi.h"

// A new image of the rectangle's size; pixels off the screen are black. The caller owns it.
HBITMAP CopyScreenArea(const CRect& area);
