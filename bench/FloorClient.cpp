// The floor as a program of its own, for live-cpu.sh: the least any magnifier does, which the
// scene's own floor does not, is to wake on its own timer in its own process and ask the server
// where the pointer is.
//   orbisk_floor_client W H FACTOR SECONDS
// A W x H window at the screen's right edge, vertically centred; every 20 ms the pointer asked
// for, then the part shown around it read, enlarged and put. Prints the transfers it made.
#include <X11/Xlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "bench/FloorWindow.h"
#include "bench/QuietDisplay.h"

namespace {

constexpr int kTickMs = 20;

// Ticks until SECONDS are up; the number of transfers, or -1 if the window could not be made.
long Run(Display* dpy, int w, int h, int factor, double seconds) {
    int screen = DefaultScreen(dpy), screenW = DisplayWidth(dpy, screen), screenH = DisplayHeight(dpy, screen);
    Window root = DefaultRootWindow(dpy);
    FloorWindow floor(dpy, screenW - w, (screenH - h) / 2, w, h, factor);
    if (!floor.Ready()) return -1;
    long ticks = std::lround(seconds * 1000 / kTickMs), transfers = 0;
    auto next = std::chrono::steady_clock::now();
    for (long i = 0; i < ticks; ++i) {
        // A fixed schedule, as the scene keeps, so that a late tick does not slow the rate.
        next += std::chrono::milliseconds(kTickMs);
        std::this_thread::sleep_until(next);
        Window rootBack, child;
        int x, y, winX, winY;
        unsigned mask;
        // False: the pointer is on another screen, and there is nothing of ours to show.
        if (!XQueryPointer(dpy, root, &rootBack, &child, &x, &y, &winX, &winY, &mask)) continue;
        floor.TransferShown(geometry::CaptureRect({x, y}, w, h, screenW, screenH));
        ++transfers;
    }
    return transfers;
}

}  // namespace

int main(int argc, char** argv) {
    int w = argc == 5 ? std::atoi(argv[1]) : 0, h = argc == 5 ? std::atoi(argv[2]) : 0;
    int factor = argc == 5 ? std::atoi(argv[3]) : 0;
    double seconds = argc == 5 ? std::atof(argv[4]) : 0;
    // A factor of 1 shows the area whole, which the floor's shown-part transfer has no image for.
    if (w <= 0 || h <= 0 || factor < 2 || seconds <= 0) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT FACTOR SECONDS (FACTOR at least 2)\n", argv[0]);
        return 2;
    }
    Display* dpy = OpenQuietDisplay("orbisk_floor_client");
    if (!dpy) return 1;
    long transfers = Run(dpy, w, h, factor, seconds);
    XCloseDisplay(dpy);
    if (transfers < 0) {
        std::fprintf(stderr, "orbisk_floor_client: no shared memory, or the window is not fully visible\n");
        return 1;
    }
    std::printf("%ld\n", transfers);
    return 0;
}
