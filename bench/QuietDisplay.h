// The display connection of a bench client that draws beside the program: its X errors (a window
// of the program gone meanwhile) are no reason to stop. Include this only in .cpp files.
#pragma once

#include <X11/Xlib.h>

#include <cstdio>

inline int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// The default display, or nullptr once `program` has said why on standard error.
inline Display* OpenQuietDisplay(const char* program) {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "%s: cannot open the X display\n", program);
        return nullptr;
    }
    XSetErrorHandler(IgnoreXErrors);
    return dpy;
}
