#include "platform/x11/DisplayFigure.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include "platform/seam/ScreenSource.h"
#include "platform/x11/BackendState.h"
#include "platform/x11/Compositor.h"
#include "platform/x11/DamageTracker.h"
#include "platform/x11/NativeImage.h"
#include "platform/x11/OverlayMemory.h"
#include "platform/x11/OverlayWindows.h"
#include "platform/x11/RepaintUnder.h"
#include "platform/x11/RootReads.h"
#include "platform/x11/ScreenFigure.h"
#include "platform/x11/XConnection.h"
#include "platform/x11/XOwners.h"
#include "platform/x11/XWayland.h"

namespace displayfigure {

struct Figure {
    ScreenFigure figure;  // drawn and not yet drawn again
    ScreenFigure sent;    // what of it the server has inverted on the root
    bool onRoot = true;
    bool changed = false;
    bool pending = false;  // the overlay is down and the figure waits to be shown
    // The root's pixels under `sent`, read after the handler that sent it: each as it showed
    // then and the one it hid. Valid while `rootRead`.
    std::vector<OverlayPixel> rootPixels;
    bool rootRead = true;
    PixelRect spared{};
    bool keeping = false;
    std::vector<PixelRect> kept;  // every area inverted on the root while keeping
    // Repaired under a figure that left: their windows' own repaint is awaited until then.
    std::vector<PixelRect> repaired;
    std::chrono::steady_clock::time_point awaitUntil{};
    OverlayWindows overlay;
    OverlayMemory memory;
};

namespace {

// Made with the first display surface.
Figure& S() { return x11backend::Part(&x11backend::State::figure); }
Figure* Made() { return x11backend::Get().figure.get(); }

// Where the root inversion flips every plane of the screen's pixels.
std::uint32_t InvertMask() {
    int depth = xconn::RootDepth();
    return depth >= 32 ? 0xFFFFFFFFu : (1u << depth) - 1u;
}

// The screen pixel `rgb` inverted as the root inversion would do it, in the bitmaps' colours.
std::uint32_t Inverse(std::uint32_t rgb) {
    const PixelFormat& f = xconn::ScreenFormat();
    return f.ToRgb(f.ToNative(rgb) ^ InvertMask());
}

// The screen under a patch as it is without any overlay, in the bitmaps' colours: read (from
// the screen source where the root is not what is shown), then repaired where a compositor
// still shows an overlay taken down.
// The source's pixel under (x, y) of the program's screen, repaired.
std::uint32_t SourcePixel(ScreenSource& source, desktoppixels::Point p) {
    std::uint32_t v = 0;
    if (!source.Read(&v, 1, 0, 0, 1, 1, p.x, p.y)) return 0;
    S().memory.Repair(PixelSurface{&v, 1, 1}, PixelRect{0, 0, 1, 1}, p.x, p.y);
    return v;
}

// Whether the program's screen is the desktop's pixels rather than X's coordinates; then the
// overlay's memory holds those pixels too, each X pixel of the overlay as the block it covers.
bool Scaled() { return screensource::Current() && !screensource::Current()->Layout().empty(); }

std::vector<std::uint32_t> Originals(const PixelRect& r) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height), 0);
    ScreenSource* source = screensource::Current();
    if (Scaled()) {
        // One pixel of each block, which the overlay's pixel stands over.
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x)
                pixels[static_cast<std::size_t>(y * r.width + x)] = SourcePixel(*source, screensource::FromX({r.x + x, r.y + y}));
        return pixels;
    }
    bool read = source ? source->Read(pixels.data(), r.width, 0, 0, r.width, r.height, r.x, r.y)
                       : nativeimage::ReadRoot(r.x, r.y, r.width, r.height, pixels.data(), r.width);
    if (!read) return pixels;
    S().memory.Repair(PixelSurface{pixels.data(), r.width, r.height}, PixelRect{0, 0, r.width, r.height}, r.x, r.y);
    return pixels;
}

// The figure inverted on the root, read back: each pixel as the root shows it and the one it
// hides.
std::vector<OverlayPixel> RootPixels(const ScreenFigure& figure) {
    std::vector<FigurePatch> patches = figure.Patches(xconn::ScreenWidth(), xconn::ScreenHeight());
    std::vector<PixelRect> rects;
    for (const FigurePatch& f : patches) rects.push_back(f.bounds);
    std::vector<std::vector<std::uint32_t>> reads;
    if (!rootreads::Read(rects, &reads)) return {};
    std::vector<OverlayPixel> pixels;
    for (std::size_t k = 0; k < patches.size(); ++k) {
        const FigurePatch& f = patches[k];
        const PixelRect& r = f.bounds;
        const std::vector<std::uint32_t>& read = reads[k];
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) {
                auto i = static_cast<std::size_t>(y * r.width + x);
                if (f.shown[i]) pixels.push_back({r.x + x, r.y + y, Inverse(read[i]), read[i] & 0xFFFFFFu});
            }
    }
    return pixels;
}

// Where the root no longer shows what it showed under the pieces when they were read: another
// client painted there since, and inverting those pixels again would leave marks. One
// rectangle around the changed pixels of each piece.
std::vector<PixelRect> RepaintedUnder(const Figure& s, const std::vector<FigurePiece>& pieces) {
    const PixelRect screen{0, 0, xconn::ScreenWidth(), xconn::ScreenHeight()};
    std::vector<PixelRect> rects;
    for (const FigurePiece& p : pieces)
        if (PixelRect r = Intersection(p.area, screen); !IsEmpty(r)) rects.push_back(r);
    std::vector<std::vector<std::uint32_t>> reads;
    std::vector<PixelRect> out;
    if (!rootreads::Read(rects, &reads)) return out;
    for (std::size_t k = 0; k < rects.size(); ++k) {
        const PixelRect& r = rects[k];
        const std::vector<std::uint32_t>& now = reads[k];
        int x0 = r.x + r.width, y0 = r.y + r.height, x1 = r.x - 1, y1 = r.y - 1;
        for (const OverlayPixel& px : s.rootPixels) {
            if (px.x < r.x || px.y < r.y || px.x >= r.x + r.width || px.y >= r.y + r.height) continue;
            std::uint32_t seen = now[static_cast<std::size_t>((px.y - r.y) * r.width + (px.x - r.x))] & 0xFFFFFFu;
            if (seen == px.shown) continue;
            x0 = std::min(x0, px.x), y0 = std::min(y0, px.y);
            x1 = std::max(x1, px.x), y1 = std::max(y1, px.y);
        }
        if (x1 >= x0) out.push_back({x0, y0, x1 - x0 + 1, y1 - y0 + 1});
    }
    return out;
}

// The screen less the spared rectangle: the bands above and below it, and beside it.
std::vector<XRectangle> OpenBands(const PixelRect& spared) {
    int sw = xconn::ScreenWidth(), sh = xconn::ScreenHeight();
    int left = spared.x, top = spared.y, right = spared.x + spared.width, bottom = spared.y + spared.height;
    std::vector<XRectangle> bands;
    auto add = [&](int x, int y, int w, int h) {
        if (w > 0 && h > 0)
            bands.push_back({static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(w),
                             static_cast<unsigned short>(h)});
    };
    add(0, 0, sw, top);
    add(0, top, left, bottom - top);
    add(right, top, sw - right, bottom - top);
    add(0, bottom, sw, sh - bottom);
    return bands;
}

// Both invert what they cover, over every window: a second drawing restores the pixels. The
// dotted one covers a 2 x 2 checkerboard from the screen's origin.
xown::Gc InvertGc(Pixmap stipple) {
    XGCValues v{};
    v.function = GXinvert;
    v.subwindow_mode = IncludeInferiors;
    v.plane_mask = AllPlanes;
    unsigned long mask = GCFunction | GCSubwindowMode | GCPlaneMask;
    if (stipple) {
        v.fill_style = FillStippled;
        v.stipple = stipple;
        v.ts_x_origin = 0;
        v.ts_y_origin = 0;
        mask |= GCFillStyle | GCStipple | GCTileStipXOrigin | GCTileStipYOrigin;
    }
    return xown::Gc(XCreateGC(xconn::Dpy(), xconn::Root(), mask, &v));
}

void Invert(const std::vector<FigurePiece>& pieces) {
    if (pieces.empty()) return;
    Display* dpy = xconn::Dpy();
    static char bits[] = {0x01, 0x02};  // (0,0) and (1,1) set
    xown::PixmapOwner stipple(XCreateBitmapFromData(dpy, xconn::Root(), bits, 2, 2));
    xown::Gc dotted = InvertGc(stipple.Get()), solid = InvertGc(0);
    for (const FigurePiece& p : pieces) {
        GC gc = p.dotted ? dotted.get() : solid.get();
        if (IsEmpty(p.spared)) {
            XSetClipMask(dpy, gc, None);
        } else {
            std::vector<XRectangle> bands = OpenBands(p.spared);
            XSetClipRectangles(dpy, gc, 0, 0, bands.data(), static_cast<int>(bands.size()), YXBanded);
        }
        XFillRectangle(dpy, xconn::Root(), gc, p.area.x, p.area.y, static_cast<unsigned>(p.area.width),
                       static_cast<unsigned>(p.area.height));
    }
}

// A client busy elsewhere repaints what was exposed this much later at most; a repaint after
// that is any other drawing, which the next copy reads.
constexpr auto kRepaintWait = std::chrono::milliseconds(500);

void Keep(Figure& s, const std::vector<FigurePiece>& pieces) {
    if (!s.keeping) return;
    for (const FigurePiece& p : pieces)
        // A drag that stays put draws the same figure again and again.
        if (std::find(s.kept.begin(), s.kept.end(), p.area) == s.kept.end()) s.kept.push_back(p.area);
}

// Brings the root to the figure: what left it and what came since are inverted together. With
// `leavingOnly`, what came since waits: the root then shows no piece the figure has not kept.
void Send(Figure& s, bool leavingOnly = false) {
    if (!xconn::Dpy()) return;
    std::vector<FigurePiece> leaving, coming;
    for (const FigurePiece& p : s.sent.pieces())
        if (!s.figure.Has(p)) leaving.push_back(p);
    for (const FigurePiece& p : s.figure.pieces())
        if (!leavingOnly && !s.sent.Has(p)) coming.push_back(p);
    if (leaving.empty() && coming.empty()) return;
    std::vector<PixelRect> repainted = s.rootRead && !leaving.empty() ? RepaintedUnder(s, leaving) : std::vector<PixelRect>{};
    Invert(leaving);
    Invert(coming);
    Keep(s, leaving);
    Keep(s, coming);
    if (leavingOnly)
        for (const FigurePiece& p : leaving) s.sent.Toggle(p);
    else
        s.sent = s.figure;
    s.rootRead = s.sent.empty();
    if (s.rootRead) s.rootPixels.clear();
    // After the erase, so that the windows there paint over its marks.
    if (!repainted.empty()) {
        RepaintUnder(repainted);
        s.repaired = std::move(repainted);
        s.awaitUntil = std::chrono::steady_clock::now() + kRepaintWait;
    }
    xconn::Flush();
}

// Puts the pixels a figure inverted on the root hid back there. Unlike inverting them again,
// this leaves no mark where a compositor has painted over the figure already, and one that
// paints the desktop from the root's own pixels stops showing the figure.
void RestoreRoot(const std::vector<OverlayPixel>& pixels) {
    if (pixels.empty()) return;
    Display* dpy = xconn::Dpy();
    XGCValues v{};
    v.subwindow_mode = IncludeInferiors;
    xown::Gc gc(XCreateGC(dpy, xconn::Root(), GCSubwindowMode, &v));
    const PixelFormat& f = xconn::ScreenFormat();
    for (const OverlayPixel& p : pixels) {
        XSetForeground(dpy, gc.get(), f.ToNative(p.original));
        XDrawPoint(dpy, xconn::Root(), gc.get(), p.x, p.y);
    }
    xconn::Flush();
}

void TakeDown(Figure& s) {
    s.overlay.Hide();
    s.memory.TakenDown(OverlayMemory::Clock::now());
}

// Each pixel of X's as the block of the desktop's pixels that it covers there, each with what
// the source shows under it.
std::vector<OverlayPixel> InProgramPixels(const std::vector<OverlayPixel>& onX) {
    std::vector<OverlayPixel> out;
    ScreenSource& source = *screensource::Current();
    for (const OverlayPixel& p : onX) {
        desktoppixels::Point from = screensource::FromX({p.x, p.y}), to = screensource::FromX({p.x + 1, p.y + 1});
        for (int y = from.y; y < std::max(to.y, from.y + 1); ++y)
            for (int x = from.x; x < std::max(to.x, from.x + 1); ++x)
                out.push_back({x, y, SourcePixel(source, {x, y}), p.shown});
    }
    return out;
}

void ShowOverlay(Figure& s) {
    TakeDown(s);
    if (s.figure.empty()) return;
    std::vector<OverlayPatch> patches;
    std::vector<OverlayPixel> remembered;
    for (FigurePatch& f : s.figure.Patches(xconn::ScreenWidth(), xconn::ScreenHeight())) {
        OverlayPatch p{f.bounds, std::move(f.shown), Originals(f.bounds)};
        for (int y = 0; y < p.bounds.height; ++y)
            for (int x = 0; x < p.bounds.width; ++x) {
                auto i = static_cast<std::size_t>(y * p.bounds.width + x);
                std::uint32_t original = p.colours[i];
                if (!p.shown[i]) {
                    // A compositor may show the shape's holes for a moment as the windows go
                    // (the crosshair's centre, between the dots). They hold the originals, but
                    // of wider channels only the top bits: reads get the low bits back too.
                    if (original >> 24) remembered.push_back({p.bounds.x + x, p.bounds.y + y, original, original & 0xFFFFFFu});
                    continue;
                }
                p.colours[i] = Inverse(original);
                // As reads see it: the overlay shows no low bits of wider channels.
                remembered.push_back({p.bounds.x + x, p.bounds.y + y, original, p.colours[i] & 0xFFFFFFu});
            }
        patches.push_back(std::move(p));
    }
    s.overlay.Show(patches);
    s.memory.Shown(Scaled() ? InProgramPixels(remembered) : std::move(remembered), OverlayMemory::Clock::now());
}

// The figure leaves the root for the overlay: the root gets back what it hid, and reads see
// what it hides until the compositor has painted over it.
void LeaveRoot(Figure& s) {
    Send(s);
    if (!s.rootRead) s.rootPixels = RootPixels(s.sent);
    RestoreRoot(s.rootPixels);
    s.memory.Shown(std::move(s.rootPixels), OverlayMemory::Clock::now());
    s.rootPixels.clear();
    s.sent = ScreenFigure{};
    s.rootRead = true;
}

}  // namespace

bool NextOnRoot(bool onRoot, bool figureEmpty, const Surroundings& now) {
    // Under XWayland the root is never seen. A compositor that starts paints the whole screen
    // anew, so a figure inverted on the root is no longer seen and goes on in the overlay. The
    // way back waits until nothing is drawn: the overlay's pixels were never on the root, and
    // inverting them there would leave marks.
    if ((now.compositor || now.xwayland) && now.overlay) return false;
    return figureEmpty ? true : onRoot;
}

void Begin() {
    Figure& s = S();
    s.spared = {};
    s.changed = false;
    // Where the screen comes from a screen source (a Wayland desktop) the root is not shown either.
    Surroundings now{compositor::Running(), xwayland::Running() || screensource::Current() != nullptr,
                     OverlayWindows::Available()};
    const bool next = NextOnRoot(s.onRoot, s.figure.empty(), now);
    if (s.onRoot && !next && !s.figure.empty()) LeaveRoot(s);
    // Back on the root, the overlay's windows go, however the figure left them.
    if (!s.onRoot && next) {
        TakeDown(s);
        s.pending = false;
    }
    s.onRoot = next;
}

bool OnRoot() { return S().onRoot; }

void SetSpared(PixelRect spared) { S().spared = spared; }

void Add(PixelRect area, bool dotted) {
    Figure& s = S();
    s.figure.Toggle(FigurePiece{area, dotted, s.spared});
    s.changed = true;
}

void End() {
    Figure& s = S();
    if (!s.changed) return;
    s.changed = false;
    // On the root the drawing waits for Flush.
    if (s.onRoot) return;
    // Down at once, so that the next screen read does not find it; up again only once the
    // handler is done, so that a frame drawn and erased in one handler never costs windows.
    TakeDown(s);
    s.pending = true;
}

void Flush() {
    if (Figure* f = Made(); f && f->onRoot) Send(*f);
}

void FlushLeaving() {
    if (Figure* f = Made(); f && f->onRoot) Send(*f, true);
}

void Settle() {
    if (!Made() || !xconn::Dpy()) return;
    Figure& s = *Made();
    if (!s.rootRead) {
        s.rootPixels = RootPixels(s.sent);
        s.rootRead = true;
    }
    if (!s.pending) return;
    s.pending = false;
    if (!s.onRoot) ShowOverlay(s);
}

void RepairRead(PixelSurface read, PixelRect area, int screenX, int screenY) {
    if (Figure* f = Made(); f && !f->memory.empty()) f->memory.Repair(read, area, screenX, screenY);
}

bool RepairedRepainted() {
    if (!Made() || Made()->repaired.empty() || !xconn::Dpy()) return false;
    Figure& s = *Made();
    if (std::chrono::steady_clock::now() > s.awaitUntil || !damage::Active()) {
        s.repaired.clear();
        return false;
    }
    // A read of the screen starts the damage afresh: what shows here came after it.
    return std::any_of(s.repaired.begin(), s.repaired.end(), [](const PixelRect& r) { return damage::ChangedIn(r); });
}

void StartKeeping() {
    Figure& s = S();
    s.keeping = true;
    s.kept.clear();
}

std::vector<PixelRect> TakeKept() {
    Figure* f = Made();
    if (!f) return {};
    f->keeping = false;
    return std::exchange(f->kept, {});
}

void Abandon() {
    if (!Made() || !xconn::Dpy()) return;
    Figure& s = *Made();
    s.figure = ScreenFigure{};
    if (s.onRoot) Send(s);
    RepaintUnder(TakeKept());
    TakeDown(s);
    XSync(xconn::Dpy(), False);
}

std::vector<PixelRect> Forsake() {
    Figure* f = Made();
    if (!f) return {};
    std::vector<PixelRect> areas = f->kept;
    for (const FigurePiece& p : f->sent.pieces()) areas.push_back(p.area);
    // Freeing its windows on another connection could free someone else's: the program ends
    // now, and the server freed them with the dead connection.
    [[maybe_unused]] Figure* dropped = x11backend::Get().figure.release();
    return areas;
}

void Shutdown() { x11backend::Get().figure.reset(); }

}  // namespace displayfigure

void x11backend::Free(displayfigure::Figure* part) { delete part; }
