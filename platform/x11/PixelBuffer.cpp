#include "platform/x11/PixelBuffer.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/x11/DeferredDrawing.h"
#include "platform/x11/ScreenBatch.h"
#include "platform/x11/ScreenCopy.h"

namespace pixelpool {
namespace {

struct Segment {
    XShmSegmentInfo* info = nullptr;
    std::size_t capacity = 0;
};

constexpr std::size_t kMaxPooled = 4;
std::vector<Segment> g_free;

Segment NewSegment(std::size_t bytes) {
    auto* info = new XShmSegmentInfo{};
    info->shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (info->shmid < 0) {
        delete info;
        return {};
    }
    info->shmaddr = static_cast<char*>(shmat(info->shmid, nullptr, 0));
    info->readOnly = False;
    unsigned long errorsBefore = xconn::ErrorCount();
    bool attached = info->shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(xconn::Dpy(), info);
    XSync(xconn::Dpy(), False);
    // A server that cannot reach our memory (a remote display) refuses it only asynchronously.
    if (attached && xconn::ErrorCount() != errorsBefore) {
        attached = false;
        xconn::DisableShm();
    }
    // Marked for removal at once: the segment goes away with the last detach, also on a crash.
    shmctl(info->shmid, IPC_RMID, nullptr);
    if (!attached) {
        if (info->shmaddr != reinterpret_cast<char*>(-1)) shmdt(info->shmaddr);
        delete info;
        return {};
    }
    return {info, bytes};
}

void FreeSegment(Segment s) {
    XShmDetach(xconn::Dpy(), s.info);
    XSync(xconn::Dpy(), False);
    shmdt(s.info->shmaddr);
    delete s.info;
}

Segment TakeSegment(std::size_t bytes) {
    auto best = g_free.end();
    for (auto it = g_free.begin(); it != g_free.end(); ++it)
        if (it->capacity >= bytes && (best == g_free.end() || it->capacity < best->capacity)) best = it;
    if (best == g_free.end()) return NewSegment(bytes);
    Segment s = *best;
    g_free.erase(best);
    return s;
}

void ReturnSegment(Segment s) {
    g_free.push_back(s);
    if (g_free.size() <= kMaxPooled) return;
    auto smallest = std::min_element(g_free.begin(), g_free.end(),
                                     [](const Segment& a, const Segment& b) { return a.capacity < b.capacity; });
    FreeSegment(*smallest);
    g_free.erase(smallest);
}

XImage* ImageOver(char* data, XShmSegmentInfo* info, int width, int height) {
    Display* dpy = xconn::Dpy();
    if (info) return XShmCreateImage(dpy, xconn::RootVisual(), xconn::RootDepth(), ZPixmap, data, info, width, height);
    return XCreateImage(dpy, xconn::RootVisual(), xconn::RootDepth(), ZPixmap, 0, data, width, height, 32, width * 4);
}

bool AttachMemory(PixelBuffer* b, std::size_t bytes) {
    if (xconn::HasShm()) {
        Segment s = TakeSegment(bytes);
        if (s.info) {
            b->segment = s.info;
            b->capacity = s.capacity;
            b->pixels = reinterpret_cast<std::uint32_t*>(s.info->shmaddr);
            return true;
        }
    }
    b->pixels = static_cast<std::uint32_t*>(std::malloc(bytes));
    b->capacity = bytes;
    return b->pixels != nullptr;
}

}  // namespace

PixelBuffer* Acquire(int width, int height) {
    auto* b = new PixelBuffer{};
    if (width <= 0 || height <= 0 || !xconn::Dpy()) return b;
    std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    if (!AttachMemory(b, bytes)) return b;
    b->stale = true;
    b->image = ImageOver(reinterpret_cast<char*>(b->pixels), b->segment, width, height);
    if (!b->image || b->image->bytes_per_line != width * 4 || b->image->bits_per_pixel != 32) {
        // Only the 32-bit layout is drawn into; a stranger visual keeps a plain buffer.
        if (b->image) {
            b->image->data = nullptr;
            b->image->obdata = nullptr;
            XDestroyImage(b->image);
        }
        b->image = nullptr;
    }
    b->width = width;
    b->height = height;
    return b;
}

void Settle(PixelBuffer* b) {
    if (!b || !b->stale || !b->pixels) return;
    std::memset(b->pixels, 0, static_cast<std::size_t>(b->width) * b->height * 4);
    b->stale = false;
}

void PrepareWrite(PixelBuffer* b, int x, int y, int w, int h) {
    if (!b || !b->stale) return;
    if (x <= 0 && y <= 0 && x + w >= b->width && y + h >= b->height)
        b->stale = false;
    else
        Settle(b);
}

void Release(PixelBuffer* b) {
    deferred::Forget(b);
    if (!b || screencopy::Adopt(b)) return;
    if (b->image) {
        // The pixels are not the image's to free: they belong to the segment or the pool.
        b->image->data = nullptr;
        b->image->obdata = nullptr;
        XDestroyImage(b->image);
    }
    if (b->segment)
        ReturnSegment({b->segment, b->capacity});
    else
        std::free(b->pixels);
    delete b;
}

void SwapMemory(PixelBuffer* a, PixelBuffer* b) {
    std::swap(a->pixels, b->pixels);
    std::swap(a->image, b->image);
    std::swap(a->segment, b->segment);
    std::swap(a->capacity, b->capacity);
    std::swap(a->stale, b->stale);
    std::swap(a->content, b->content);
}

void Drain() {
    screenbatch::Flush();
    screencopy::Reset();
    for (Segment s : g_free) FreeSegment(s);
    g_free.clear();
}

}  // namespace pixelpool
