// Where the display surface's inverting drawings go. With no compositing manager they invert
// the root window's pixels, as they always have. While one runs, the root's own pixels are
// not what the screen shows, so the figure is shown by overlay windows holding the inverse
// of the pixels beneath instead; so it is under XWayland, where the root is not shown at
// all. A compositor that starts is followed at once: the figure inverted on the root gets its
// pixels back there (some compositors paint the desktop from them), and reads made before the
// compositor's first paint are told what it hides. One that stops
// is followed once no figure is on the screen, so that the overlay's figure is never erased
// on the root.
#pragma once

#include "platform/PixelOps.h"

namespace displayfigure {

// What the choice between the root and the overlay depends on.
struct Surroundings {
    bool compositor = false;  // a compositing manager runs
    bool xwayland = false;    // the server is XWayland: the root is never shown
    bool overlay = false;     // overlay windows can be made
};
// Whether the next drawing goes onto the root, given where the last one went and whether any
// of the figure is still drawn.
bool NextOnRoot(bool onRoot, bool figureEmpty, const Surroundings& now);

// A display surface opens.
void Begin();
// True when the drawing goes onto the root window itself.
bool OnRoot();
// The surface's clip: the rectangle left out of everything drawn after.
void SetSpared(PixelRect spared);
// A filled rectangle inverted; dotted ones only on the screen's checkerboard (x + y even).
void Add(PixelRect area, bool dotted);
// The surface closes: the overlay goes, and what is left inverted waits for Settle.
void End();
// After each message handled: the overlay shows what is left inverted.
void Settle();
// Pixel (area.x, area.y) of `read` is screen pixel (screenX, screenY). Where the read still
// sees an overlay, it gets the pixels the overlay hides.
void RepairRead(PixelSurface read, PixelRect area, int screenX, int screenY);
// Takes the overlay down and frees what it holds; for the end of the program.
void Shutdown();

}  // namespace displayfigure
