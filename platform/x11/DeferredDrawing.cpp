#include "platform/x11/DeferredDrawing.h"

#include <algorithm>
#include <vector>

#include "platform/x11/BackendState.h"
#include "platform/x11/BufferAccess.h"
#include "platform/x11/ContentIds.h"
#include "platform/x11/PixelBuffer.h"

namespace deferred {
namespace {

// A line drawn over a stretch, as recorded.
struct Line {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool invert = false;
    std::uint32_t colour = 0;
};

// What the picture is made of (src's `from` stretched over the whole of dst, lines after), and
// the same as its name is made of it.
struct Recipe {
    PixelBuffer* dst = nullptr;
    PixelBuffer* src = nullptr;
    PixelRect from{};
    std::uint64_t parent = 0;  // the source's name
    std::vector<Line> lines;
    std::vector<long> steps;  // the stretch and the lines
};

}  // namespace

// The pictures not made yet.
struct Waiting {
    std::vector<Recipe> recipes;
};

namespace {

std::vector<Recipe>& Recipes() { return x11backend::Part(&x11backend::State::deferred).recipes; }

template <typename Match>
bool TakeOne(Match match, Recipe* out) {
    std::vector<Recipe>& recipes = Recipes();
    auto it = std::find_if(recipes.begin(), recipes.end(), match);
    if (it == recipes.end()) return false;
    *out = std::move(*it);
    recipes.erase(it);
    return true;
}

void Make(const Recipe& r);

// Before src changes: the bitmaps stretched from it are made while it still holds what they
// were stretched from.
void MakeReadersOf(const PixelBuffer* src) {
    for (Recipe r; TakeOne([&](const Recipe& c) { return c.src == src; }, &r);) Make(r);
}

void MakeOwn(PixelBuffer* b) {
    if (Recipe r; TakeOne([&](const Recipe& c) { return c.dst == b; }, &r)) Make(r);
}

// Taken out of the list first, so that making its source, which may itself be recorded,
// cannot come back to it.
void Make(const Recipe& r) {
    PixelBuffer* d = r.dst;
    MakeOwn(r.src);
    pixelpool::Settle(r.src);
    pixelpool::AwaitPuts();
    d->originX = d->originY = 0;
    PixelSurface out{d->pixels, d->width, d->height};
    StretchWrappedPixels(out, {0, 0, d->width, d->height}, {r.src->pixels, r.src->width, r.src->height}, r.from,
                         r.src->originX, r.src->originY);
    for (const Line& l : r.lines) DrawPixelLine(out, l.x0, l.y0, l.x1, l.y1, l.invert, l.colour);
    d->content = contentid::Derive(r.parent, r.steps);
}

Recipe* RecipeFor(const PixelBuffer* dst) {
    std::vector<Recipe>& recipes = Recipes();
    auto it = std::find_if(recipes.begin(), recipes.end(), [&](const Recipe& r) { return r.dst == dst; });
    return it == recipes.end() ? nullptr : &*it;
}

// Before b's pixels are read or changed by anything else: what was recorded for b, and for
// bitmaps stretched from b, is done now.
void Realise(PixelBuffer* b) {
    MakeReadersOf(b);
    MakeOwn(b);
}

// b is about to be covered by a new stretch, or freed: bitmaps stretched from it are made, its
// own record is dropped.
void Forget(PixelBuffer* b) {
    MakeReadersOf(b);
    Recipe dropped;
    TakeOne([&](const Recipe& c) { return c.dst == b; }, &dropped);
}

void BeforeRead(PixelBuffer* b, const PixelRect&, bufferaccess::Look look) {
    if (look != bufferaccess::Look::Name) Realise(b);
}

void BeforeWrite(PixelBuffer* b, bufferaccess::Writer by) {
    if (by == bufferaccess::Writer::Recorded)
        Forget(b);
    else
        Realise(b);
}

bool LetGo(PixelBuffer* b) {
    Forget(b);
    return false;
}

constexpr bufferaccess::Cache kCache{BeforeRead, BeforeWrite, LetGo, nullptr};

}  // namespace

bool Stretch(PixelBuffer* dst, PixelBuffer* src, const PixelRect& from) {
    if (!dst->pixels || !src->pixels || src == dst) return false;
    bufferaccess::Register(&kCache);
    bufferaccess::Read(src, from, bufferaccess::Look::Name);
    if (!src->content) return false;
    // Named when asked for, once the lines on it are known.
    bufferaccess::Write(dst, {0, 0, dst->width, dst->height}, bufferaccess::Writer::Recorded);
    Recipes().push_back({dst, src, from, src->content, {},
                         {'S', src->width, src->height, from.x, from.y, from.width, from.height, dst->width, dst->height}});
    return true;
}

bool Line(PixelBuffer* dst, int x0, int y0, int x1, int y1, bool invert, std::uint32_t colour) {
    if (!RecipeFor(dst)) return false;
    MakeReadersOf(dst);
    Recipe* r = RecipeFor(dst);
    if (!r) return false;
    r->lines.push_back({x0, y0, x1, y1, invert, colour});
    r->steps.insert(r->steps.end(), {'L', x0, y0, x1, y1, invert, static_cast<long>(colour)});
    dst->content = 0;
    return true;
}

std::uint64_t Name(PixelBuffer* b) {
    if (!b) return 0;
    if (Recipe* r = RecipeFor(b); r && !b->content) b->content = contentid::Derive(r->parent, r->steps);
    return b->content;
}

}  // namespace deferred

void x11backend::Free(deferred::Waiting* part) { delete part; }
