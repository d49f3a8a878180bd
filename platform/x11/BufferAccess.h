// The one way into a bitmap's pixels. What the layer keeps about a buffer elsewhere (a stretch
// recorded but not made, the last screen copy, changes on its area not read yet) registers here,
// and every read or write asks those caches first, so none of them is forgotten on some path.
// Include this only in .cpp files, after any Qt header.
#pragma once

#include "platform/PixelOps.h"

struct PixelBuffer;

namespace bufferaccess {

// How a part of a picture is about to be used.
enum class Look {
    Name,        // only what it shows is asked: what changes it is done, nothing is made yet
    Part,        // a stretch or a put that follows it reads it as it lies in memory, wrapped or not
    Rows,        // read row by row from the picture's start, as plain drawing reads
    Everything,  // the whole picture is looked at, as the clipboard does: it is the screen now
};

// Who is about to change a buffer's pixels.
enum class Writer {
    Drawing,     // plain drawing, now, rows from the picture's start
    Recorded,    // a stretch over all of it, recorded and made later
    ScreenCopy,  // the screen copy, which keeps its own layout
};

// What a cache does at each step; a null hook is skipped.
struct Cache {
    void (*beforeRead)(PixelBuffer* buffer, const PixelRect& r, Look look);
    void (*beforeWrite)(PixelBuffer* buffer, Writer by);
    // The owner lets go of the buffer: true when the cache keeps it.
    bool (*letGo)(PixelBuffer* buffer);
    // The end of the program: whatever is kept goes.
    void (*drop)();
};
// Once is enough; each cache registers when it first keeps something.
void Register(const Cache* cache);

// r of the buffer, defined and up to date, about to be read.
PixelSurface Read(PixelBuffer* buffer, const PixelRect& r, Look look);
// r of the buffer about to be written by `by`; its name is unknown until the writer names it.
PixelSurface Write(PixelBuffer* buffer, const PixelRect& r, Writer by);
// The owner lets go of the buffer: true when a cache keeps it, and it must not be freed.
bool LetGo(PixelBuffer* buffer);
// Frees what the caches keep, for the end of the program.
void Drop();

}  // namespace bufferaccess
