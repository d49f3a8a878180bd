// Pixel memory for bitmaps: 32-bit 0x00RRGGBB pixels, rows packed, and an XImage over them so the
// server can read and write them directly. Shared-memory segments are costly to make, so released
// buffers go back to a small pool and are handed out again.
// Include this only in .cpp files, after any Qt header.
#pragma once

#include <cstdint>

#include "platform/x11/XConnection.h"

struct PixelBuffer {
    int width = 0;
    int height = 0;
    std::uint32_t* pixels = nullptr;
    XImage* image = nullptr;              // nullptr for an empty buffer
    XShmSegmentInfo* segment = nullptr;   // nullptr without MIT-SHM
    std::size_t capacity = 0;             // bytes behind pixels
    // Not yet written: the first drawing that covers every pixel saves clearing them.
    bool stale = false;
    // What the pixels show, when the layer knows it: equal non-zero values mean equal pictures.
    std::uint64_t content = 0;
};

namespace pixelpool {

// width x height pixels, stale until cleared or fully drawn; never fails for an empty size.
PixelBuffer* Acquire(int width, int height);
// Makes stale pixels black, so a partial drawing or a read sees a defined picture.
void Settle(PixelBuffer* buffer);
// Before writing the area (x, y, w, h): a write that covers the whole buffer needs no clearing.
void PrepareWrite(PixelBuffer* buffer, int x, int y, int w, int h);
void Release(PixelBuffer* buffer);
// Exchanges the pixel memory of two buffers of the same size.
void SwapMemory(PixelBuffer* a, PixelBuffer* b);
// Frees the pooled segments; for the end of the program.
void Drain();

}  // namespace pixelpool
