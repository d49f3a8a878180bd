// The one record of what the display surfaces have drawn by inversion, and where it shows.
// With no compositing manager the figure inverts the root window's pixels, as it always has.
// While one runs, the root's own pixels are not what the screen shows, so the figure is shown
// by overlay windows holding the inverse of the pixels beneath instead; so it is under
// XWayland, where the root is not shown at all. A compositor that starts is followed at once:
// the figure inverted on the root gets its pixels back there (some compositors paint the
// desktop from them), and reads made before the compositor's first paint are told what it
// hides. One that stops is followed once no figure is on the screen, so that the overlay's
// figure is never erased on the root; the overlay goes down then.
//
// On the root, drawing is held until something could see it: a drawing followed at once by
// the same drawing again (a frame shown and taken away within one handler) never reaches the
// server. What a drag's figure touched is kept for the repair at its end, and where another
// client repainted under a figure held across handlers, the windows there are made to repaint
// as soon as the figure leaves, so that no erase leaves its mark for the rest of the drag; the
// drag's copy is taken again once they have painted there.
#pragma once

#include <vector>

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
// What is held for the root goes to the server, before anything reads or shows the screen.
void Flush();
// Only what the figure no longer holds goes off the root, and nothing new is drawn: before a
// read of the screen in the middle of a handler, which is to see neither the figure that left
// nor the one to come.
void FlushLeaving();
// After each message handled: the overlay shows what is left inverted.
void Settle();
// Pixel (area.x, area.y) of `read` is screen pixel (screenX, screenY). Where the read still
// sees an overlay, it gets the pixels the overlay hides.
void RepairRead(PixelSurface read, PixelRect area, int screenX, int screenY);

// Where the figure left pixels that another client had repainted, the windows there were made
// to repaint. Whether, since the last read of the screen, any of them has painted there: a read
// made at once may hold only the background the server put there before the client's own pixels.
// Asked for a moment after each such repair; from then on the copies' damage tells.
bool RepairedRepainted();

// From now on keep every area inverted on the root, forgetting any kept before.
void StartKeeping();
// The areas kept, within the screen, and stops keeping them.
std::vector<PixelRect> TakeKept();

// The program ends without taking its figure away: the root gets its pixels back, the areas
// kept are repainted, and the overlay goes.
void Abandon();
// The connection died: the areas the figure may still hold on the root (what is inverted
// there and what the drag kept), and the record is dropped without a word to the server. Its
// windows went with the connection.
std::vector<PixelRect> Forsake();
// Takes the overlay down and frees what it holds; for the end of the program.
void Shutdown();

}  // namespace displayfigure
