// How large the desktop draws its pointers, for the backend that makes the program's own.
// Private to platform/.
#pragma once

namespace pointersize {

// The width of the desktop's arrow in the server's pixels, as its cursor theme draws it at the
// size the user asked for (Xcursor.size, else Xft.dpi); 0 when there is no display.
int Desktop();

}  // namespace pointersize
