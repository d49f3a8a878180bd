#include "platform/x11/DisplayFigure.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/seam/ScreenSource.h"
#include "platform/x11/Compositor.h"
#include "platform/x11/NativeImage.h"
#include "platform/x11/OverlayMemory.h"
#include "platform/x11/OverlayWindows.h"
#include "platform/x11/ScreenFigure.h"
#include "platform/x11/XConnection.h"
#include "platform/x11/XOwners.h"
#include "platform/x11/XWayland.h"

namespace displayfigure {
namespace {

struct State {
    ScreenFigure figure;
    bool onRoot = true;
    bool changed = false;
    bool pending = false;  // the overlay is down and the figure waits to be shown
    bool rootChanged = false;  // the figure inverted on the root changed in this handler
    std::vector<OverlayPixel> onRootPixels;  // that figure as the root shows it, and what it hides
    PixelRect spared{};
    OverlayWindows overlay;
    OverlayMemory memory;
};

std::unique_ptr<State> g_state;  // made with the first display surface

State& S() {
    if (!g_state) g_state = std::make_unique<State>();
    return *g_state;
}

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
// hides. A compositor that starts while it is drawn paints over it in its own time; until then
// reads still see it, and these pixels tell them what it hides.
std::vector<OverlayPixel> RootPixels(const ScreenFigure& figure) {
    std::vector<OverlayPixel> pixels;
    for (const FigurePatch& f : figure.Patches(xconn::ScreenWidth(), xconn::ScreenHeight())) {
        const PixelRect& r = f.bounds;
        std::vector<std::uint32_t> read(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height));
        if (!nativeimage::ReadRoot(r.x, r.y, r.width, r.height, read.data(), r.width)) return {};
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) {
                auto i = static_cast<std::size_t>(y * r.width + x);
                if (f.shown[i]) pixels.push_back({r.x + x, r.y + y, Inverse(read[i]), read[i] & 0xFFFFFFu});
            }
    }
    return pixels;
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

void TakeDown(State& s) {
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

void ShowOverlay(State& s) {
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

}  // namespace

bool NextOnRoot(bool onRoot, bool figureEmpty, const Surroundings& now) {
    // Under XWayland the root is never seen. A compositor that starts paints the whole screen
    // anew, so a figure inverted on the root is no longer seen and goes on in the overlay. The way back waits until nothing is drawn:
    // the overlay's pixels were never on the root, and inverting them there would leave marks.
    if ((now.compositor || now.xwayland) && now.overlay) return false;
    return figureEmpty ? true : onRoot;
}

void Begin() {
    State& s = S();
    s.spared = {};
    s.changed = false;
    // Where the screen comes from a screen source (a Wayland desktop) the root is not shown either.
    Surroundings now{compositor::Running(), xwayland::Running() || screensource::Current() != nullptr,
                     OverlayWindows::Available()};
    const bool wasOnRoot = s.onRoot;
    s.onRoot = NextOnRoot(s.onRoot, s.figure.empty(), now);
    if (wasOnRoot && !s.onRoot && !s.figure.empty()) {
        // Left on the root for the compositor to paint over: reads see it until it has.
        if (s.rootChanged) s.onRootPixels = RootPixels(s.figure);
        s.rootChanged = false;
        RestoreRoot(s.onRootPixels);
        s.memory.Shown(std::move(s.onRootPixels), OverlayMemory::Clock::now());
        s.onRootPixels.clear();
    }
}

bool OnRoot() { return S().onRoot; }

void SetSpared(PixelRect spared) { S().spared = spared; }

void Add(PixelRect area, bool dotted) {
    State& s = S();
    s.figure.Toggle(FigurePiece{area, dotted, s.spared});
    s.changed = true;
}

void End() {
    State& s = S();
    if (!s.changed) return;
    s.changed = false;
    if (s.onRoot) {
        s.rootChanged = true;
        return;
    }
    // Down at once, so that the next screen read does not find it; up again only once the
    // handler is done, so that a frame drawn and erased in one handler never costs windows.
    TakeDown(s);
    s.pending = true;
}

void Settle() {
    if (!g_state) return;
    State& s = *g_state;
    if (s.rootChanged) {
        s.rootChanged = false;
        s.onRootPixels = s.figure.empty() ? std::vector<OverlayPixel>{} : RootPixels(s.figure);
    }
    if (!s.pending) return;
    s.pending = false;
    ShowOverlay(s);
}

void RepairRead(PixelSurface read, PixelRect area, int screenX, int screenY) {
    if (g_state && !g_state->memory.empty()) g_state->memory.Repair(read, area, screenX, screenY);
}

void Shutdown() { g_state.reset(); }

}  // namespace displayfigure
