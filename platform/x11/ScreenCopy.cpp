#include "platform/x11/ScreenCopy.h"

#include <algorithm>
#include <vector>

#include "platform/PixelOps.h"
#include "platform/seam/ScreenSource.h"
#include "platform/Trace.h"
#include "platform/x11/ContentIds.h"
#include "platform/x11/DamageTracker.h"
#include "platform/x11/PixelBuffer.h"
#include "platform/x11/XConnection.h"

namespace screencopy {
namespace {

// The last copy: a bitmap the program still holds, or, once it let go, one the layer keeps.
struct LastCopy {
    PixelBuffer* buffer = nullptr;
    bool kept = false;
    PixelRect area{};
};

LastCopy g_last;
Move g_move;
// The screen source's frame count at the last copy made from it.
unsigned g_sourceFrames = 0;

// More rectangles than this cross as their bounding box: one request beats many round trips.
constexpr std::size_t kMaxPieces = 16;

bool OnScreen(const PixelRect& r) {
    return r.x >= 0 && r.y >= 0 && r.x + r.width <= xconn::ScreenWidth() && r.y + r.height <= xconn::ScreenHeight();
}

void Forget() {
    PixelBuffer* kept = g_last.kept ? g_last.buffer : nullptr;
    g_last = {};
    g_move = {};
    if (kept) pixelpool::Release(kept);
}

// The area less the part it shares with the last one: a band above or below, and one beside.
std::vector<PixelRect> Uncovered(const PixelRect& now, const PixelRect& shared) {
    std::vector<PixelRect> out;
    int top = shared.y - now.y, bottom = now.y + now.height - (shared.y + shared.height);
    if (top > 0) out.push_back({now.x, now.y, now.width, top});
    if (bottom > 0) out.push_back({now.x, shared.y + shared.height, now.width, bottom});
    int left = shared.x - now.x, right = now.x + now.width - (shared.x + shared.width);
    if (left > 0) out.push_back({now.x, shared.y, left, shared.height});
    if (right > 0) out.push_back({shared.x + shared.width, shared.y, right, shared.height});
    return out;
}

std::vector<PixelRect> Merged(std::vector<PixelRect> rects) {
    if (rects.size() <= kMaxPieces) return rects;
    int x0 = rects[0].x, y0 = rects[0].y, x1 = x0 + rects[0].width, y1 = y0 + rects[0].height;
    for (const PixelRect& r : rects) {
        x0 = std::min(x0, r.x), y0 = std::min(y0, r.y);
        x1 = std::max(x1, r.x + r.width), y1 = std::max(y1, r.y + r.height);
    }
    return {{x0, y0, x1 - x0, y1 - y0}};
}

// Starts dst from the last copy's pixels: its memory when the program has let go of it,
// otherwise a copy of them.
void TakeOver(PixelBuffer* dst) {
    if (g_last.kept) {
        pixelpool::SwapMemory(dst, g_last.buffer);
        PixelBuffer* old = g_last.buffer;
        g_last = {};
        pixelpool::Release(old);
        return;
    }
    CopyPixels({dst->pixels, dst->width, dst->height}, 0, 0,
               {g_last.buffer->pixels, g_last.buffer->width, g_last.buffer->height},
               {0, 0, dst->width, dst->height});
    dst->content = g_last.buffer->content;
    dst->originX = g_last.buffer->originX;
    dst->originY = g_last.buffer->originY;
    dst->stale = false;
}

bool Reusable(const PixelBuffer* dst, const PixelRect& area) {
    const PixelBuffer* last = g_last.buffer;
    return last && last != dst && last->pixels && last->width == dst->width && last->height == dst->height &&
           !IsEmpty(Intersection(g_last.area, area));
}

// The memory of dst under the screen rectangle r, row after row of each piece.
std::vector<std::uint32_t> Pixels(const PixelBuffer* dst, const PixelRect& area, const PixelRect& r) {
    std::vector<std::uint32_t> out;
    out.reserve(static_cast<std::size_t>(r.width) * r.height);
    for (const MemoryPieces::Piece& m : pixelpool::Pieces(dst, {r.x - area.x, r.y - area.y, r.width, r.height}))
        for (int row = 0; row < m.memory.height; ++row) {
            const std::uint32_t* p = dst->pixels + static_cast<std::size_t>(m.memory.y + row) * dst->width + m.memory.x;
            out.insert(out.end(), p, p + m.memory.width);
        }
    return out;
}

// Screen rectangles into the memory that holds them, each split where the picture wraps, all
// read together.
bool ReadPieces(PixelBuffer* dst, const PixelRect& area, const std::vector<PixelRect>& rects, Reader read) {
    std::vector<PieceRead> pieces;
    for (const PixelRect& r : rects) {
        trace::Event("read", {r.x, r.y, r.width, r.height});
        for (const MemoryPieces::Piece& m : pixelpool::Pieces(dst, {r.x - area.x, r.y - area.y, r.width, r.height}))
            pieces.push_back({m.memory.x, m.memory.y, m.memory.width, m.memory.height, area.x + m.pictureX,
                              area.y + m.pictureY});
    }
    return !pieces.empty() && read(dst, pieces);
}

// The whole area, read afresh into memory laid out from its start.
void ReadWhole(PixelBuffer* dst, const PixelRect& area, Reader read) {
    g_move = {};
    dst->originX = dst->originY = 0;
    ReadPieces(dst, area, {area}, read);
    dst->content = contentid::Fresh();
}

int Wrap(int v, int size) { return ((v % size) + size) % size; }

// Under the grab: the last copy brought up to date for the new area.
void Update(PixelBuffer* dst, const PixelRect& area, Reader read) {
    Display* dpy = xconn::Dpy();
    PixelRect before = g_last.area;
    damage::Restart();
    TakeOver(dst);
    PixelRect shared = Intersection(before, area);
    // The pixels the two areas share stay where they are in memory; the picture's start moves.
    dst->originX = Wrap(dst->originX + area.x - before.x, dst->width);
    dst->originY = Wrap(dst->originY + area.y - before.y, dst->height);
    // The strips are read first: their replies bring in the damage drawn before the grab. With
    // none, or a read that asked nothing, a round trip of its own does.
    std::vector<PixelRect> strips = Uncovered(area, shared);
    if (!ReadPieces(dst, area, strips, read)) XSync(dpy, False);
    // Only Xlib's own replies leave what came before them in its queue, where a look that
    // trusts the reply finds it; replies taken through XCB leave it to a real look.
    if (LastKnownRequestProcessed(dpy) == NextRequest(dpy) - 1) xconn::NoteReply();
    // Damage outside the shared part lies in strips read whole already.
    std::vector<PixelRect> pieces = damage::Taken(shared);
    // In the same area, damage that brought back the same pixels (a window repainting what it
    // showed, the magnifier putting the picture it had) leaves the picture, and its name, as it was.
    bool same = before == area;
    std::vector<PixelRect> changed = Merged(pieces);
    std::vector<std::vector<std::uint32_t>> was;
    if (same)
        for (const PixelRect& piece : changed) was.push_back(Pixels(dst, area, piece));
    ReadPieces(dst, area, changed, read);
    for (std::size_t i = 0; same && i < changed.size(); ++i) same = Pixels(dst, area, changed[i]) == was[i];
    if (strips.empty() && (pieces.empty() || same)) return;
    std::uint64_t previous = dst->content;
    dst->content = contentid::Fresh();
    g_move = {previous, dst->content, area.x - before.x, area.y - before.y, {}};
    for (const std::vector<PixelRect>* list : {&strips, &changed})
        for (const PixelRect& r : *list) g_move.changed.push_back({r.x - area.x, r.y - area.y, r.width, r.height});
}

// A screen source's frames are no damage on the root: its copies are read whole, unless the
// area is the last one's and no frame came since. A frame that brought the same pixels into
// the area keeps the copy's name, so a window showing it is not painted again.
void FromSource(PixelBuffer* dst, const PixelRect& area, Reader read, const ScreenSource& source) {
    unsigned frames = source.Frames();
    bool sameArea = dst->pixels && source.HasPicture() && Reusable(dst, area) && g_last.area == area;
    if (!sameArea) {
        if (g_last.buffer == dst) Forget();
        ReadWhole(dst, area, read);
    } else {
        TakeOver(dst);
        if (frames != g_sourceFrames) {
            std::vector<std::uint32_t> was(dst->pixels, dst->pixels + static_cast<std::size_t>(dst->width) * dst->height);
            std::uint64_t name = dst->content;
            ReadWhole(dst, area, read);
            if (std::equal(was.begin(), was.end(), dst->pixels)) dst->content = name;
        }
    }
    g_sourceFrames = frames;
    g_last = {dst, false, area};
}

void Make(PixelBuffer* dst, int sx, int sy, Reader read) {
    PixelRect area{sx, sy, dst->width, dst->height};
    Display* dpy = xconn::Dpy();
    if (const ScreenSource* source = screensource::Current()) return FromSource(dst, area, read, *source);
    if (!dst->pixels || !OnScreen(area) || !damage::Start()) {
        if (g_last.buffer == dst) Forget();
        ReadWhole(dst, area, read);
        return;
    }
    // The same area again: once the server has handled everything sent so far, no damage event
    // means the last copy is still the screen's picture, and nothing needs holding or reading.
    // A reply read since the last request (the pointer's, at a tick) is that moment already.
    if (Reusable(dst, area) && g_last.area == area) {
        if (!xconn::Synced()) {
            XSync(dpy, False);
            xconn::NoteReply();
        }
        if (!damage::ChangedIn(area)) {
            TakeOver(dst);
            g_last = {dst, false, area};
            return;
        }
    }
    // Held while the damage is taken and the pieces read, so the copy is one moment's picture:
    // nothing another client draws can fall between the two.
    XGrabServer(dpy);
    if (Reusable(dst, area)) {
        Update(dst, area, read);
    } else {
        if (g_last.buffer != dst) Forget();
        damage::Restart();
        ReadWhole(dst, area, read);
        damage::Taken(area);
    }
    XUngrabServer(dpy);
    xconn::Flush();
    g_last = {dst, false, area};
}

}  // namespace

void Copy(PixelBuffer* dst, int sx, int sy, Reader read) {
    Make(dst, sx, sy, read);
    // That moment is this copy's now: a copy after it, with no reply of its own between (the
    // caller's next look may come after other clients drew), waits for a later one.
    xconn::ForgetReply();
}

const Move* LastMove() { return g_move.to ? &g_move : nullptr; }

bool Adopt(PixelBuffer* buffer) {
    if (!buffer || buffer != g_last.buffer || g_last.kept) return false;
    g_last.kept = true;
    return true;
}

void Touched(PixelBuffer* buffer) {
    if (buffer && buffer == g_last.buffer) Forget();
}

void Reset() {
    Forget();
    damage::Stop();
}

}  // namespace screencopy
