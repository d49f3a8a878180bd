// Reacts to what other clients do to the program's top-level windows: an unmap ends a mouse
// capture at once, and a window destroyed under the program closes as its close box would.
#pragma once

struct WindowImpl;

namespace windowwatch {

// From the window's first show until it is destroyed.
void Start(WindowImpl* w);
void Stop(WindowImpl* w);
// Handles what has arrived so far; the event loop does this by itself before it sleeps.
void Poll();

}  // namespace windowwatch
