// What the Qt backend asks of the layer's own X connection. Private to platform/.
#pragma once

#include <string>

namespace display {

// Opens the connection, before Qt starts; false when no X display can be reached.
bool Open();
// After Open failed: why, in a few words for the user (no DISPLAY, no server there, or a
// server that refused this client's authorisation).
std::string WhyNotOpened();
// Empty when the screen's pixels can be read and painted; otherwise why not, in a few words.
std::string WhyUnsupported();
// Whether the server is XWayland, where the root shows only X windows.
bool IsXWayland();
// Frees what the connection keeps between frames; for the end of the program.
void Shutdown();
// When the layer's own connection dies the program cannot go on: `saveFirst` runs, the frame
// is taken off the screen through a new connection, and the program exits 1. Once Qt has
// started: this takes back Xlib's error handlers, which Qt sets for the whole process.
void OnLost(void (*saveFirst)());
// The program ends without its windows (the toolkit's connection died): the frame goes from
// the screen through the layer's connection, if it still lives.
void Abandon();
// Puts on the screen what drawing on it left waiting; after every message the program handles.
void Settle();
// Names a native window for other X clients (WM_NAME and _NET_WM_NAME).
void NameWindow(unsigned long window, const char* name);
// Whether the window manager keeps windows in the above state itself; without it (twm) a
// top-most window has to raise itself.
bool WindowManagerKeepsAbove();
// Asks for a top-level window's own place and size on the screen, frame aside.
void PlaceWindow(unsigned long window, int x, int y, int width, int height);
// Asks for a top-level window to go above its siblings, now.
void Raise(unsigned long window);
// Before the first map: asks taskbars and pagers to leave the window out, as a dialog of
// another window that has its own entry.
void KeepOffTaskbar(unsigned long window);
// Whether the window manager takes requests to move or size a window (_NET_WM_MOVERESIZE).
bool WindowManagerMovesResizes();
// Asks the window manager to move or size a top-level window, led by the keyboard, with the
// pointer at (x, y) on the screen.
void StartKeyboardMove(unsigned long window, int x, int y);
void StartKeyboardSize(unsigned long window, int x, int y);

}  // namespace display
