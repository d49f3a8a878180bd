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
// Asks the window manager to move or size a top-level window, led by the keyboard, with the
// pointer at (x, y) on the screen.
void StartKeyboardMove(unsigned long window, int x, int y);
void StartKeyboardSize(unsigned long window, int x, int y);

}  // namespace display
