// The live scene from outside, for live-cpu.sh, so that any build of the program can be run in it
// as users run it: a window at the screen's left edge whose content changes every 40 ms, the
// pointer moved every 20 ms along its slow loop beside it.
//   orbisk_live_scene SECONDS              the scene alone; prints the pointer moves
//   orbisk_live_scene SECONDS W H FACTOR   also the floor in it: a W x H window at the right edge,
//                                          on each move the part shown around the pointer read,
//                                          enlarged and put; prints the moves and the transfers
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "bench/FloorWindow.h"
#include "bench/QuietDisplay.h"
#include "bench/LiveContent.h"

namespace {

constexpr int kLiveWidth = 640, kStepMs = 20;  // the content changes every second step: 40 ms

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 5) {
        std::fprintf(stderr, "usage: %s SECONDS [WIDTH HEIGHT FACTOR]\n", argv[0]);
        return 2;
    }
    Display* dpy = OpenQuietDisplay("orbisk_live_scene");
    if (!dpy) return 1;
    int screen = DefaultScreen(dpy), screenW = DisplayWidth(dpy, screen), screenH = DisplayHeight(dpy, screen);
    auto live = std::make_unique<LiveContent>(dpy, kLiveWidth, screenH);
    std::unique_ptr<FloorWindow> floor;
    int w = 0, h = 0;
    if (argc == 5) {
        w = std::atoi(argv[2]);
        h = std::atoi(argv[3]);
        floor = std::make_unique<FloorWindow>(dpy, screenW - w, (screenH - h) / 2, w, h, std::atoi(argv[4]));
        if (!floor->Ready()) {
            std::fprintf(stderr, "orbisk_live_scene: no shared memory, or the floor's window is not fully visible\n");
            return 1;
        }
    }
    auto period = std::chrono::milliseconds(kStepMs);
    long steps = std::lround(std::atof(argv[1]) * 1000 / kStepMs), transfers = 0;
    auto next = std::chrono::steady_clock::now();
    for (long i = 1; i <= steps; ++i) {
        // A fixed schedule, not a fixed sleep, so that a late step does not slow the rate.
        std::this_thread::sleep_until(next);
        LivePoint at = LivePath(i);
        XTestFakeMotionEvent(dpy, screen, at.x, at.y, CurrentTime);
        if (i % 2) live->Step();
        XFlush(dpy);
        if (floor) {
            floor->TransferShown(geometry::CaptureRect({at.x, at.y}, w, h, screenW, screenH));
            ++transfers;
        }
        next += period;
    }
    XSync(dpy, False);
    std::printf("%ld %ld\n", steps, transfers);
    // Their windows go on the connection, before it closes.
    floor.reset();
    live.reset();
    XCloseDisplay(dpy);
    return 0;
}
