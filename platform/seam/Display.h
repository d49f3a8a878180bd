// What the Qt backend asks of the layer's own X connection. Private to platform/.
#pragma once

#include <string>

namespace display {

// Opens the connection, before Qt starts; false when no X display can be reached.
bool Open();
// Empty when the screen's pixels can be read and painted; otherwise why not, in a few words.
std::string WhyUnsupported();
// Frees what the connection keeps between frames; for the end of the program.
void Shutdown();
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
