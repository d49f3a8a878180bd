// Screen pixels in the screen's own format, for screens whose pixels are not the bitmaps'
// 32-bit 0x00RRGGBB (16-bit screens, 10-bit channels, another channel order): each read and
// each paint goes through a plain image and is converted on the way.
// Include this only in .cpp files, after any Qt header.
#pragma once

#include <cstdint>

#include "platform/x11/XConnection.h"

namespace nativeimage {

// Reads the on-screen rectangle (x, y, w, h) of the root into `out` (rows of `stride` pixels)
// as 0x00RRGGBB; false if the server gave no image.
bool ReadRoot(int x, int y, int w, int h, std::uint32_t* out, int stride);
// Paints w x h pixels of `rgb` (rows of `stride` pixels) onto `window` at (x, y).
void Put(Window window, GC gc, int x, int y, int w, int h, const std::uint32_t* rgb, int stride);

}  // namespace nativeimage
