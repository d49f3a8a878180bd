// What was drawn on the screen since the last look, from the DAMAGE extension on the root, so
// that a new screen copy reads only what changed. The server reports each rectangle newly
// drawn on once, until the next restart; the tracker keeps them, so that a still copy can tell
// damage inside its area from damage elsewhere without asking. Include this only in .cpp files.
#pragma once

#include <vector>

#include "platform/PixelOps.h"

union _XEvent;

namespace damage {

// Starts following the root once; false when the server has no DAMAGE (or XFixes).
bool Start();
// Whether the root is being followed.
bool Active();

// Whether anything was drawn inside `area` since the last restart, as far as the events read
// so far tell: after a round trip, everything drawn before it. True when not following.
bool ChangedIn(const PixelRect& area);

// Takes a damage event that another reader of the connection's queue came upon; false for any
// other event.
bool Notice(const _XEvent& e);

// Starts a new period: what was drawn before now is no longer reported. Sent, not waited for,
// before the reads it covers.
void Restart();
// After a round trip that followed Restart: what was drawn since the restart before, limited to
// `area`. Forgets what came before this restart; what came after is reported again next time.
std::vector<PixelRect> Taken(const PixelRect& area);

// The program puts its picture into its own window, at `onRoot`. While it does so at every
// tick, drawing there is not reported as it comes (each put would wake the program for its own
// drawing) but at each restart, so a copy that overlaps the window reads it every time.
void OwnPut(const PixelRect& onRoot);

// Ends following, for the end of the program; Start begins afresh.
void Stop();

}  // namespace damage
