#include "platform/x11/ScreenCopy.h"

#include <algorithm>
#include <vector>

#include "platform/PixelOps.h"
#include "platform/seam/ScreenSource.h"
#include "platform/Trace.h"
#include "platform/x11/BackendState.h"
#include "platform/x11/BufferAccess.h"
#include "platform/x11/ContentIds.h"
#include "platform/x11/DamageTracker.h"
#include "platform/x11/PixelBuffer.h"
#include "platform/x11/DisplayFigure.h"
#include "platform/x11/XConnection.h"

namespace screencopy {

struct Record {
    // The last copy: a bitmap the program still holds, or, once it let go, one the layer keeps.
    // What changed outside the part last looked at waits, unread, until something looks there.
    struct LastCopy {
        PixelBuffer* buffer = nullptr;
        bool kept = false;
        PixelRect area{};
        std::vector<PixelRect> pending;  // on the screen, inside the area
        PixelRect watched{};             // in the picture: what the last stretch or put read
        Reader read = nullptr;
    };
    LastCopy last;
    // The pointer was asked in this handler: a tick or a drag, whose copy the next one replaces.
    bool following = false;
    // The screen source's frame count at the last copy made from it.
    unsigned sourceFrames = 0;
    // The copy's pixels before a new frame is read, to tell whether it changed them; kept
    // between frames, so a frame makes no allocation of its own.
    std::vector<std::uint32_t> sourceWas;
};

namespace {

using LastCopy = Record::LastCopy;

Record& R() { return x11backend::Part(&x11backend::State::screenCopy); }
LastCopy& Last() { return R().last; }

// More rectangles than this cross as their bounding box: one request beats many round trips.
constexpr std::size_t kMaxPieces = 16;

void SettleWhole();
void SettleLast(const PixelRect& r, Reader read);

// A copy the program still holds gets what is pending first, since it may still look.
void Forget() {
    if (Last().buffer && !Last().kept) SettleWhole();
    PixelBuffer* kept = Last().kept ? Last().buffer : nullptr;
    Last() = {};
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

// r less the part inside cut: up to four pieces.
void AddOutside(const PixelRect& r, const PixelRect& cut, std::vector<PixelRect>* out) {
    PixelRect in = Intersection(r, cut);
    if (IsEmpty(in)) {
        if (!IsEmpty(r)) out->push_back(r);
        return;
    }
    for (const PixelRect& piece : Uncovered(r, in)) out->push_back(piece);
}

bool Contains(const PixelRect& outer, const PixelRect& r) { return Intersection(outer, r) == r; }

// Damage of a window redrawn whole comes as many overlapping rectangles: each pixel is read
// once, as the rectangles left when those inside another go, or as their bounding box when
// they are many or overlap so much that the box is no larger than their sum. Pixels inside
// `spare`, already read, are left out of the box.
std::vector<PixelRect> Merged(std::vector<PixelRect> rects, const PixelRect& spare = {}) {
    std::vector<PixelRect> kept;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        bool inside = IsEmpty(rects[i]);
        for (std::size_t j = 0; j < rects.size() && !inside; ++j)
            inside = j != i && Contains(rects[j], rects[i]) && (rects[j] != rects[i] || j < i);
        if (!inside) kept.push_back(rects[i]);
    }
    if (kept.size() <= 1) return kept;
    int x0 = kept[0].x, y0 = kept[0].y, x1 = x0 + kept[0].width, y1 = y0 + kept[0].height;
    long sum = 0;
    for (const PixelRect& r : kept) {
        x0 = std::min(x0, r.x), y0 = std::min(y0, r.y);
        x1 = std::max(x1, r.x + r.width), y1 = std::max(y1, r.y + r.height);
        sum += static_cast<long>(r.width) * r.height;
    }
    if (kept.size() <= kMaxPieces && sum < static_cast<long>(x1 - x0) * (y1 - y0)) return kept;
    std::vector<PixelRect> box;
    AddOutside({x0, y0, x1 - x0, y1 - y0}, spare, &box);
    return box;
}

// Starts dst from the last copy's pixels: its memory when the program has let go of it,
// otherwise a copy of them.
void TakeOver(PixelBuffer* dst) {
    if (Last().kept) {
        pixelpool::SwapMemory(dst, Last().buffer);
        PixelBuffer* old = Last().buffer;
        Last().buffer = nullptr;
        Last().kept = false;
        pixelpool::Release(old);
        return;
    }
    SettleWhole();
    CopyPixels({dst->pixels, dst->width, dst->height}, 0, 0,
               {Last().buffer->pixels, Last().buffer->width, Last().buffer->height},
               {0, 0, dst->width, dst->height});
    dst->content = Last().buffer->content;
    dst->originX = Last().buffer->originX;
    dst->originY = Last().buffer->originY;
    dst->stale = false;
}

bool Reusable(const PixelBuffer* dst, const PixelRect& area) {
    const PixelBuffer* last = Last().buffer;
    return last && last != dst && last->pixels && last->width == dst->width && last->height == dst->height &&
           !IsEmpty(Intersection(Last().area, area));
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

// Whether the memory of dst under the screen rectangle r still holds `was`, as Pixels gave it.
bool Holds(const PixelBuffer* dst, const PixelRect& area, const PixelRect& r, const std::vector<std::uint32_t>& was) {
    const std::uint32_t* expected = was.data();
    for (const MemoryPieces::Piece& m : pixelpool::Pieces(dst, {r.x - area.x, r.y - area.y, r.width, r.height}))
        for (int row = 0; row < m.memory.height; ++row) {
            const std::uint32_t* p = dst->pixels + static_cast<std::size_t>(m.memory.y + row) * dst->width + m.memory.x;
            if (!std::equal(p, p + m.memory.width, expected)) return false;
            expected += m.memory.width;
        }
    return true;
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
    dst->originX = dst->originY = 0;
    ReadPieces(dst, area, {area}, read);
    dst->content = contentid::Fresh();
}

int Wrap(int v, int size) { return ((v % size) + size) % size; }

// The last copy brought up to date for the new area: what moved into it and what changed in
// it is read where the part last looked at lies, and left pending elsewhere. Other clients draw
// on meanwhile: what they draw after the restart is read again by the next copy, so no pixel is
// more than one copy behind.
void Update(PixelBuffer* dst, const PixelRect& area, Reader read) {
    Display* dpy = xconn::Dpy();
    PixelRect before = Last().area;
    // A reply read since our last request (the pointer's, at a tick) brought in the damage drawn
    // before it; what others draw between it and the restart is taken, and read, by the next copy.
    const bool synced = xconn::Synced();
    damage::Restart();
    TakeOver(dst);
    std::vector<PixelRect> pending = std::move(Last().pending);
    // Only a copy the next one replaces may leave changes unread: any other may be looked at
    // much later, and must be the screen as it was now.
    const PixelRect watched = R().following ? Last().watched : PixelRect{0, 0, area.width, area.height};
    PixelRect shared = Intersection(before, area);
    PixelRect looked = Intersection({area.x + watched.x, area.y + watched.y, watched.width, watched.height}, area);
    // The pixels the two areas share stay where they are in memory; the picture's start moves.
    dst->originX = Wrap(dst->originX + area.x - before.x, dst->width);
    dst->originY = Wrap(dst->originY + area.y - before.y, dst->height);
    std::vector<PixelRect> strips = Uncovered(area, shared), stripsLooked, later;
    for (const PixelRect& strip : strips) {
        if (PixelRect in = Intersection(strip, looked); !IsEmpty(in)) stripsLooked.push_back(in);
        AddOutside(strip, looked, &later);
    }
    // The strips are read first: their replies bring in the damage drawn before the restart. With
    // none, or a read that asked nothing, and no reply since the last request, a round trip of its
    // own does.
    if (!ReadPieces(dst, area, stripsLooked, read) && !synced) XSync(dpy, False);
    // Only Xlib's own replies leave what came before them in its queue, where a look that
    // trusts the reply finds it; replies taken through XCB leave it to a real look.
    if (LastKnownRequestProcessed(dpy) == NextRequest(dpy) - 1) xconn::NoteReply();
    // Damage outside the shared part lies in strips already.
    std::vector<PixelRect> pieces = damage::Taken(shared), now;
    for (const PixelRect& r : pending) pieces.push_back(Intersection(r, shared));
    for (const PixelRect& r : pieces) {
        if (PixelRect in = Intersection(r, looked); !IsEmpty(in)) now.push_back(in);
        AddOutside(r, looked, &later);
    }
    Last().pending = Merged(later, looked);
    // In the same area, damage that brought back the same pixels (a window repainting what it
    // showed, the magnifier putting the picture it had) leaves the picture, and its name, as it was.
    bool same = before == area;
    std::vector<PixelRect> changed = Merged(now);
    std::vector<std::vector<std::uint32_t>> was;
    if (same)
        for (const PixelRect& piece : changed) was.push_back(Pixels(dst, area, piece));
    ReadPieces(dst, area, changed, read);
    for (std::size_t i = 0; same && i < changed.size(); ++i) same = Holds(dst, area, changed[i], was[i]);
    if (strips.empty() && (changed.empty() || same)) return;
    dst->content = contentid::Fresh();
}

// A look at the whole last copy: with changes left unread it is the screen as it is now, so
// what was drawn since is read with them.
void SettleWhole() {
    PixelBuffer* b = Last().buffer;
    if (!b || Last().pending.empty()) return;
    if (damage::Active()) {
        displayfigure::FlushLeaving();
        // No reply a later copy may lean on: others may draw between the two.
        XSync(xconn::Dpy(), False);
        for (const PixelRect& r : damage::Taken(Last().area)) Last().pending.push_back(r);
        Last().pending = Merged(std::move(Last().pending));
    }
    SettleLast({0, 0, b->width, b->height}, Last().read);
}

// Reads what is pending inside r (in the picture) into the last copy.
void SettleLast(const PixelRect& r, Reader read) {
    PixelBuffer* b = Last().buffer;
    if (!b || Last().pending.empty() || !read) return;
    const PixelRect& area = Last().area;
    PixelRect screen = Intersection({area.x + r.x, area.y + r.y, r.width, r.height}, area);
    std::vector<PixelRect> due, later;
    for (const PixelRect& p : Last().pending) {
        if (PixelRect in = Intersection(p, screen); !IsEmpty(in)) due.push_back(in);
        AddOutside(p, screen, &later);
    }
    Last().pending = std::move(later);
    if (due.empty()) return;
    // A frame taken away but held back goes first, a frame drawn since waits: the read sees
    // neither.
    displayfigure::FlushLeaving();
    // Whatever was made from the picture so far is made before its pixels change.
    bufferaccess::Write(b, {}, bufferaccess::Writer::ScreenCopy);
    ReadPieces(b, area, due, read);
    // Named afresh: what was made from the old name no longer matches.
    b->content = contentid::Fresh();
}

// A screen source's frames are no damage on the root: its copies are read whole, unless the
// area is the last one's and no frame came since. A frame that brought the same pixels into
// the area keeps the copy's name, so a window showing it is not painted again. Without a
// picture (a cast asked for or lost) what shows is read each time, but kept as well when it
// did not change, so the window is not painted again at every tick.
void FromSource(PixelBuffer* dst, const PixelRect& area, Reader read, const ScreenSource& source) {
    unsigned frames = source.Frames();
    bool sameArea = dst->pixels && Reusable(dst, area) && Last().area == area;
    if (!sameArea) {
        if (Last().buffer == dst) Forget();
        ReadWhole(dst, area, read);
    } else {
        TakeOver(dst);
        if (frames != R().sourceFrames || !source.HasPicture()) {
            std::vector<std::uint32_t>& was = R().sourceWas;
            was.assign(dst->pixels, dst->pixels + static_cast<std::size_t>(dst->width) * dst->height);
            std::uint64_t name = dst->content;
            ReadWhole(dst, area, read);
            if (std::equal(was.begin(), was.end(), dst->pixels)) dst->content = name;
        }
    }
    R().sourceFrames = frames;
    Last() = {dst, false, area, {}, {}, read};
}

void Make(PixelBuffer* dst, int sx, int sy, Reader read) {
    PixelRect area{sx, sy, dst->width, dst->height};
    Display* dpy = xconn::Dpy();
    if (const ScreenSource* source = screensource::Current()) return FromSource(dst, area, read, *source);
    if (!dst->pixels || !xconn::OnScreen(area) || !damage::Start()) {
        if (Last().buffer == dst) {
            Last().pending.clear();
            Forget();
        }
        ReadWhole(dst, area, read);
        return;
    }
    // The same area again: once the server has handled everything sent so far, no damage event
    // means the last copy is still the screen's picture, and nothing needs holding or reading.
    // A reply read since the last request (the pointer's, at a tick) is that moment already.
    if (Reusable(dst, area) && Last().area == area) {
        if (!xconn::Synced()) {
            XSync(dpy, False);
            xconn::NoteReply();
        }
        if (!damage::ChangedIn(area)) {
            TakeOver(dst);
            Last().buffer = dst;
            Last().kept = false;
            Last().read = read;
            return;
        }
    }
    if (Reusable(dst, area)) {
        Update(dst, area, read);
    } else {
        if (Last().buffer != dst) Forget();
        damage::Restart();
        ReadWhole(dst, area, read);
        damage::Taken(area);
        Last().pending.clear();
    }
    xconn::Flush();
    Last().buffer = dst;
    Last().kept = false;
    Last().area = area;
    Last().read = read;
}

// Before r (in the picture) of the buffer is read: what is pending there is read from the
// screen first. Where a stretch or put looks, the next copies read changes at once, and leave
// the rest pending. A look at the whole reads all that is pending, and with it what was drawn
// on its area since.
void BeforeRead(PixelBuffer* b, const PixelRect& r, bufferaccess::Look look) {
    if (b != Last().buffer) return;
    using bufferaccess::Look;
    if (look == Look::Everything) {
        SettleWhole();
        return;
    }
    if (look != Look::Rows) Last().watched = r;
    SettleLast(r, Last().read);
}

// Something other than a screen copy is about to change the buffer's pixels.
void BeforeWrite(PixelBuffer* b, bufferaccess::Writer by) {
    if (b == Last().buffer && by != bufferaccess::Writer::ScreenCopy) Forget();
}

// The last copy, once the program lets go of it, is kept for the next copy to start from.
bool LetGo(PixelBuffer* b) {
    if (b != Last().buffer || Last().kept) return false;
    Last().kept = true;
    return true;
}

void Drop() {
    Forget();
    damage::Stop();
}

constexpr bufferaccess::Cache kCache{BeforeRead, BeforeWrite, LetGo, Drop};

}  // namespace

void Copy(PixelBuffer* dst, int sx, int sy, Reader read) {
    bufferaccess::Register(&kCache);
    Make(dst, sx, sy, read);
    // That moment is this copy's now: a copy after it, with no reply of its own between (the
    // caller's next look may come after other clients drew), waits for a later one.
    xconn::ForgetReply();
}

void PointerAsked() { R().following = true; }

void HandlerEnded() { R().following = false; }

}  // namespace screencopy

void x11backend::Free(screencopy::Record* part) { delete part; }
