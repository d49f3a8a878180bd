#include "platform/x11/PixelBuffer.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/x11/BackendState.h"
#include "platform/x11/BufferAccess.h"
#include "platform/x11/DisplayFigure.h"

namespace pixelpool {

struct Pool {
    struct Segment {
        SegmentOwner info{};
        std::size_t capacity = 0;
    };
    std::vector<Segment> free;
    std::size_t lastRequest = 0;
    // Pieces of screen copies land here, apart from the pool: their many small sizes would
    // otherwise take, and make the pool drop, the large segments that bitmaps keep coming back for.
    Segment scratch;
    xown::ImageHeader scratchImage;
    unsigned long putSerial = 0;  // the last shared put not yet known to be handled
};

namespace {

using Segment = Pool::Segment;

constexpr std::size_t kMaxPooled = 4;
constexpr int kBytesPerPixel = 4;
char* const kNotAttached = reinterpret_cast<char*>(-1);  // what shmat returns on failure

Pool& P() { return x11backend::Part(&x11backend::State::pool); }

// A segment this much larger than what is asked for now is memory the window no longer needs:
// after a huge window shrinks, keeping it would hold hundreds of megabytes for nothing.
bool MuchLarger(std::size_t capacity, std::size_t needed) {
    return capacity > 2 * needed + (std::size_t{1} << 22);
}

// Our side only: the server never saw it.
void DetachLocal(XShmSegmentInfo* info) {
    if (info->shmaddr != kNotAttached) shmdt(info->shmaddr);
    delete info;
}

Segment NewSegment(std::size_t bytes) {
    auto info = std::make_unique<XShmSegmentInfo>();
    info->shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (info->shmid < 0) return {};
    info->shmaddr = static_cast<char*>(shmat(info->shmid, nullptr, 0));
    info->readOnly = False;
    unsigned long errorsBefore = xconn::ErrorCount();
    bool attached = info->shmaddr != kNotAttached && XShmAttach(xconn::Dpy(), info.get());
    XSync(xconn::Dpy(), False);
    // A server that cannot reach our memory (a remote display) refuses it only asynchronously.
    if (attached && xconn::ErrorCount() != errorsBefore) {
        attached = false;
        xconn::DisableShm();
    }
    // Marked for removal at once: the segment goes away with the last detach, also on a crash.
    shmctl(info->shmid, IPC_RMID, nullptr);
    if (!attached) {
        DetachLocal(info.release());
        return {};
    }
    return {SegmentOwner(info.release()), bytes};
}

Segment TakeSegment(std::size_t bytes) {
    Pool& pool = P();
    pool.lastRequest = bytes;
    std::vector<Segment>& free = pool.free;
    std::erase_if(free, [bytes](const Segment& s) { return MuchLarger(s.capacity, bytes); });
    auto best = free.end();
    for (auto it = free.begin(); it != free.end(); ++it)
        if (it->capacity >= bytes && (best == free.end() || it->capacity < best->capacity)) best = it;
    if (best == free.end()) return NewSegment(bytes);
    Segment s = std::move(*best);
    free.erase(best);
    return s;
}

void ReturnSegment(Segment s) {
    Pool& pool = P();
    if (MuchLarger(s.capacity, pool.lastRequest)) return;  // its owner frees it here
    pool.free.push_back(std::move(s));
    if (pool.free.size() <= kMaxPooled) return;
    auto smallest = std::min_element(pool.free.begin(), pool.free.end(),
                                     [](const Segment& a, const Segment& b) { return a.capacity < b.capacity; });
    pool.free.erase(smallest);
}

XImage* ImageOver(char* data, XShmSegmentInfo* info, int width, int height) {
    Display* dpy = xconn::Dpy();
    auto w = static_cast<unsigned>(width), h = static_cast<unsigned>(height);
    if (info) return XShmCreateImage(dpy, xconn::RootVisual(), static_cast<unsigned>(xconn::RootDepth()), ZPixmap, data, info, w, h);
    return XCreateImage(dpy, xconn::RootVisual(), static_cast<unsigned>(xconn::RootDepth()), ZPixmap, 0, data, w, h, 32,
                        width * kBytesPerPixel);
}

bool AttachMemory(PixelBuffer* b, std::size_t bytes) {
    if (xconn::HasShm()) {
        Segment s = TakeSegment(bytes);
        if (s.info) {
            b->pixels = reinterpret_cast<std::uint32_t*>(s.info->shmaddr);
            b->segment = std::move(s.info);
            b->capacity = s.capacity;
            return true;
        }
    }
    b->heap.reset(static_cast<std::uint32_t*>(std::malloc(bytes)));
    b->pixels = b->heap.get();
    b->capacity = bytes;
    return b->pixels != nullptr;
}

std::size_t BytesOf(int width, int height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * kBytesPerPixel;
}

}  // namespace

PixelBufferOwner Acquire(int width, int height) {
    PixelBufferOwner b(std::make_unique<PixelBuffer>().release());
    if (width <= 0 || height <= 0 || !xconn::Dpy()) return b;
    if (!AttachMemory(b.get(), BytesOf(width, height))) return b;
    b->stale = true;
    // Only a screen whose pixels are the buffer's own reads and paints straight from it; any
    // other keeps a plain buffer and converts on the way.
    if (xconn::IsDirect32())
        b->image.reset(ImageOver(reinterpret_cast<char*>(b->pixels), b->segment.get(), width, height));
    if (b->image && (b->image->bytes_per_line != width * kBytesPerPixel || b->image->bits_per_pixel != 32))
        b->image.reset();
    b->width = width;
    b->height = height;
    return b;
}

void Settle(PixelBuffer* b) {
    if (!b || !b->stale || !b->pixels) return;
    AwaitPuts();
    std::memset(b->pixels, 0, BytesOf(b->width, b->height));
    b->stale = false;
}

void PrepareWrite(PixelBuffer* b, int x, int y, int w, int h) {
    if (!b || !b->stale) return;
    if (x <= 0 && y <= 0 && x + w >= b->width && y + h >= b->height)
        b->stale = false;
    else
        Settle(b);
}

void Release(PixelBuffer* b) { PixelBufferRelease{}(b); }

void SwapMemory(PixelBuffer* a, PixelBuffer* b) {
    std::swap(a->pixels, b->pixels);
    std::swap(a->image, b->image);
    std::swap(a->segment, b->segment);
    std::swap(a->heap, b->heap);
    std::swap(a->capacity, b->capacity);
    std::swap(a->stale, b->stale);
    std::swap(a->content, b->content);
    std::swap(a->originX, b->originX);
    std::swap(a->originY, b->originY);
}

MemoryPieces Pieces(const PixelBuffer* b, const PixelRect& r) {
    MemoryPieces out;
    if (b->width <= 0 || b->height <= 0) return out;
    // Each axis: the part before the memory's edge, and the rest from its start.
    auto split = [](int from, int length, int origin, int size, int* at, int* len) {
        int m = (from + origin) % size;
        int first = std::min(length, size - m);
        at[0] = m, len[0] = first, at[1] = 0, len[1] = length - first;
    };
    int xs[2], ws[2], ys[2], hs[2];
    split(r.x, r.width, b->originX, b->width, xs, ws);
    split(r.y, r.height, b->originY, b->height, ys, hs);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i)
            if (ws[i] > 0 && hs[j] > 0)
                out.piece[out.count++] = {{xs[i], ys[j], ws[i], hs[j]}, r.x + (i ? ws[0] : 0), r.y + (j ? hs[0] : 0)};
    return out;
}

void Unwrap(PixelBuffer* b) {
    if (!b || (!b->originX && !b->originY) || !b->pixels) return;
    AwaitPuts();
    std::uint32_t* p = b->pixels;
    const auto w = static_cast<std::size_t>(b->width), h = static_cast<std::size_t>(b->height);
    std::rotate(p, p + static_cast<std::size_t>(b->originY) * w, p + w * h);
    for (std::size_t y = 0; y < h; ++y) std::rotate(p + y * w, p + y * w + static_cast<std::size_t>(b->originX), p + (y + 1) * w);
    b->originX = b->originY = 0;
}

XImage* Scratch(int width, int height) {
    std::size_t bytes = BytesOf(width, height);
    if (!xconn::HasShm() || !xconn::IsDirect32() || width <= 0 || height <= 0) return nullptr;
    Pool& pool = P();
    pool.scratchImage.reset();
    if (pool.scratch.capacity < bytes) {
        pool.scratch = {};
        pool.scratch = NewSegment(bytes);
    }
    if (!pool.scratch.info) return nullptr;
    pool.scratchImage.reset(ImageOver(pool.scratch.info->shmaddr, pool.scratch.info.get(), width, height));
    return pool.scratchImage.get();
}

void PutSent() {
    if (Display* dpy = xconn::Dpy()) P().putSerial = NextRequest(dpy) - 1;
}

void AwaitPuts() {
    unsigned long& serial = P().putSerial;
    if (!serial) return;
    Display* dpy = xconn::Dpy();
    if (dpy && LastKnownRequestProcessed(dpy) < serial) XSync(dpy, False);
    serial = 0;
}

void Drain() {
    displayfigure::Flush();
    bufferaccess::Drop();
    Pool& pool = P();
    pool.scratchImage.reset();
    pool.scratch = {};
    pool.free.clear();
}

}  // namespace pixelpool

void SegmentDetach::operator()(XShmSegmentInfo* info) const {
    XShmDetach(xconn::Dpy(), info);
    XSync(xconn::Dpy(), False);
    shmdt(info->shmaddr);
    delete info;
}

// A released buffer's segment goes back to the pool; the image header and any heap pixels go
// with the buffer, unless a cache keeps it (the last screen copy, for the next one to start from).
// Bitmaps stretched from it are made first.
void PixelBufferRelease::operator()(PixelBuffer* b) const {
    if (!b) return;
    if (bufferaccess::LetGo(b)) return;
    b->image.reset();
    if (b->segment) pixelpool::ReturnSegment({std::move(b->segment), b->capacity});
    delete b;
}

void x11backend::Free(pixelpool::Pool* part) { delete part; }
