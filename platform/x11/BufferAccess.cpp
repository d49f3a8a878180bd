#include "platform/x11/BufferAccess.h"

#include <algorithm>
#include <vector>

#include "platform/x11/BackendState.h"
#include "platform/x11/PixelBuffer.h"

namespace bufferaccess {

struct Caches {
    std::vector<const Cache*> registered;
};

namespace {

std::vector<const Cache*>& Registered() { return x11backend::Part(&x11backend::State::caches).registered; }

}  // namespace

void Register(const Cache* cache) {
    if (std::find(Registered().begin(), Registered().end(), cache) == Registered().end()) Registered().push_back(cache);
}

PixelSurface Read(PixelBuffer* b, const PixelRect& r, Look look) {
    if (!b) return {nullptr, 0, 0};
    for (const Cache* c : Registered())
        if (c->beforeRead) c->beforeRead(b, r, look);
    if (look == Look::Name) return {b->pixels, b->width, b->height};
    pixelpool::Settle(b);
    if (look != Look::Part) pixelpool::Unwrap(b);
    return {b->pixels, b->width, b->height};
}

PixelSurface Write(PixelBuffer* b, const PixelRect& r, Writer by) {
    if (!b) return {nullptr, 0, 0};
    for (const Cache* c : Registered())
        if (c->beforeWrite) c->beforeWrite(b, by);
    // The server may still be reading the pixels for a put; a recorded stretch waits when it is made.
    if (by != Writer::Recorded) pixelpool::AwaitPuts();
    if (by == Writer::Drawing) pixelpool::Unwrap(b);
    pixelpool::PrepareWrite(b, r.x, r.y, r.width, r.height);
    b->content = 0;
    return {b->pixels, b->width, b->height};
}

bool LetGo(PixelBuffer* b) {
    bool kept = false;
    // Every cache hears of it, whichever keeps it: what was made from it must be made first.
    for (const Cache* c : Registered())
        if (c->letGo) kept |= c->letGo(b);
    return kept;
}

void Drop() {
    for (const Cache* c : Registered())
        if (c->drop) c->drop();
}

}  // namespace bufferaccess

void x11backend::Free(bufferaccess::Caches* part) { delete part; }
