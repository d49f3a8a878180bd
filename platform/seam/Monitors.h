// The monitors of the X screen as RandR describes them, and the work area the window manager
// leaves free of panels. The Qt backend asks; the X backend answers.
#pragma once

#include <vector>

namespace monitors {

struct Area {
    int x = 0, y = 0, width = 0, height = 0;
};

// The primary display: RandR's primary monitor, else its first, else the whole screen, so a
// screen with one output is the whole screen as before.
Area Primary();

// Every monitor, in RandR's order; the whole screen when RandR names none.
std::vector<Area> All();

// The window manager's work area of the current desktop (it may span several monitors), else
// the whole screen.
Area WorkArea();

// The part of the work area on the primary display; the primary display itself when the two
// do not meet.
Area PrimaryWorkArea();

}  // namespace monitors
