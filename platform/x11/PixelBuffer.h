// Pixel memory for bitmaps: 32-bit 0x00RRGGBB pixels, rows packed, and an XImage over them so the
// server can read and write them directly. Shared-memory segments are costly to make, so released
// buffers go back to a small pool and are handed out again.
// Include this only in .cpp files, after any Qt header.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/PixelOps.h"
#include "platform/seam/GdiObjects.h"
#include "platform/x11/XConnection.h"
#include "platform/x11/XOwners.h"

// A segment attached on both sides; freeing it detaches the server first, then this process.
struct SegmentDetach {
    void operator()(XShmSegmentInfo* info) const;
};
using SegmentOwner = std::unique_ptr<XShmSegmentInfo, SegmentDetach>;

struct HeapFree {
    void operator()(std::uint32_t* pixels) const { std::free(pixels); }
};

struct PixelBuffer {
    int width = 0;
    int height = 0;
    std::uint32_t* pixels = nullptr;          // the segment's or the heap's memory
    xown::ImageHeader image{};                // nullptr for an empty buffer
    SegmentOwner segment{};                   // nullptr without MIT-SHM
    std::unique_ptr<std::uint32_t, HeapFree> heap{};  // the pixels when there is no segment
    std::size_t capacity = 0;                 // bytes behind pixels
    // Not yet written: the first drawing that covers every pixel saves clearing them.
    bool stale = false;
    // What the pixels show, when the layer knows it: equal non-zero values mean equal pictures.
    std::uint64_t content = 0;
    // Where the picture's top-left pixel lies: a screen copy that moved wraps around the edges
    // rather than shift every pixel. The picture's (x, y) is the memory's
    // ((x + originX) mod width, (y + originY) mod height).
    int originX = 0;
    int originY = 0;
};

// A rectangle of the picture as it lies in memory: up to four pieces where it wraps.
struct MemoryPieces {
    struct Piece {
        PixelRect memory;
        int pictureX, pictureY;
    };
    Piece piece[4];
    int count = 0;
    const Piece* begin() const { return piece; }
    const Piece* end() const { return piece + count; }
};

using PixelBufferOwner = std::unique_ptr<PixelBuffer, PixelBufferRelease>;

namespace pixelpool {

// width x height pixels, stale until cleared or fully drawn; never fails for an empty size.
PixelBufferOwner Acquire(int width, int height);
// Makes stale pixels black, so a partial drawing or a read sees a defined picture.
void Settle(PixelBuffer* buffer);
// Before writing the area (x, y, w, h): a write that covers the whole buffer needs no clearing.
void PrepareWrite(PixelBuffer* buffer, int x, int y, int w, int h);
// A shared image of width x height for reading pieces of the screen, valid until the next call;
// nullptr without MIT-SHM or on a screen whose pixels are not the bitmaps' own.
XImage* Scratch(int width, int height);
// Frees a buffer the owner let go of with release(), as its owner would.
void Release(PixelBuffer* buffer);
// Exchanges the pixel memory of two buffers of the same size.
void SwapMemory(PixelBuffer* a, PixelBuffer* b);
// Where the picture's rectangle r (inside the buffer) lies in memory.
MemoryPieces Pieces(const PixelBuffer* buffer, const PixelRect& r);
// Lays the picture out from the memory's top-left again, for what reads rows as they are.
void Unwrap(PixelBuffer* buffer);
// The server reads a shared put's pixels when it handles the put, not when it is sent: after
// one, the client's next write into shared memory waits for that. A reply to anything sent
// later shows it handled, so in the usual course no round trip is spent on it.
void PutSent();
void AwaitPuts();
// Frees the pooled segments; for the end of the program.
void Drain();

}  // namespace pixelpool
