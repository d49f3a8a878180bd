// What was drawn on the screen since the last look, from the DAMAGE extension on the root, so
// that a new screen copy reads only what changed. Include this only in .cpp files.
#pragma once

#include <vector>

#include "platform/PixelOps.h"

union _XEvent;

namespace damage {

// Starts following the root once; false when the server has no DAMAGE (or XFixes regions).
bool Start();
bool Active();

// Whether anything was drawn since the last Take, as far as the events read so far tell: after
// a round trip, everything drawn before it. True when not following.
bool Changed();

// Takes a damage event that another reader of the connection's queue came upon; false for any
// other event.
bool Notice(const _XEvent& e);

// The screen's changes since the last call, limited to `area`, and forgets them all: one round
// trip. Under a server grab nothing can be drawn between this and the reads that follow.
std::vector<PixelRect> Take(const PixelRect& area);

// Ends following, for the end of the program; Start begins afresh.
void Stop();

}  // namespace damage
