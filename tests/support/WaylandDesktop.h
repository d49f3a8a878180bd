// The headless Wayland desktop of scripts/with-wayland as a user and a second program see it:
// its background picture, its seat's pointer driven through the compositor, and the screen
// read back through a screen-cast stream of our own.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "tests/support/Image.h"

namespace testx {

class WaylandDesktop {
public:
    // Throws std::runtime_error when not inside the Wayland bed.
    WaylandDesktop();
    ~WaylandDesktop();
    WaylandDesktop(const WaylandDesktop&) = delete;
    WaylandDesktop& operator=(const WaylandDesktop&) = delete;

    // Puts XSession::patternPixel's picture behind every window, pixel for pixel, and waits
    // until the screen shows it.
    void showPatternBackground();

    // Places an X window on the desktop: the compositor keeps floating X windows centred and
    // ignores the position they ask for.
    void moveWindow(unsigned long window, int x, int y);

    // The seat's pointer; over Wayland surfaces X does not see these moves.
    void movePointer(int x, int y);
    void press();
    void release();

    // The whole screen as the compositor shows it, from a frame newer than any seen before.
    Image screen(std::chrono::milliseconds deadline = std::chrono::seconds(10));
    // A part of what the screen shows: X cannot read the screen here, so tests look at the
    // magnifier's window this way too. Waits briefly for a newer frame, not for a change.
    Image area(int x, int y, int width, int height);
    // The latest frame, waiting only for the first.
    Image latestScreen();

    struct Cast;

private:
    std::unique_ptr<Cast> cast_;
    std::string dir_;
};

}  // namespace testx
