// The compositing manager of a display started with `scripts/with-xvfb --compositor NAME`:
// tests stop it and start it again (a window manager's own is switched off and on instead), and show it the root pattern, since compositors paint the
// desktop from the background pixmap the desktop publishes rather than from the root's pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tests/support/OrbiskProcess.h"
#include "tests/support/XSession.h"

struct _XDisplay;

namespace testx {

class CompositorBed {
public:
    // Opens $DISPLAY; throws std::runtime_error if it cannot.
    CompositorBed();
    ~CompositorBed();
    CompositorBed(const CompositorBed&) = delete;
    CompositorBed& operator=(const CompositorBed&) = delete;

    // The compositor the display was started with; empty when none.
    static std::string Name();

    // Some client owns the _NET_WM_CM_S<screen> selection.
    bool running();
    // The root pattern as the desktop's background pixmap, kept while this object lives.
    void publishRootPattern(XSession& x);
    // Both return once the selection has changed hands, false if it has not within the deadline.
    // On a display started without a compositor, start runs xcompmgr of its own.
    bool stop(XSession& x);
    bool start(XSession& x);
    // Viewable override-redirect windows of the program's frame overlay.
    int overlayWindows();
    // Every plane of a screen pixel: what the root inversion flips.
    std::uint32_t planes() const;
    // The top 8 bits of each channel: what a window of 8-bit channels can show on any screen.
    std::uint32_t eightBitPlanes() const;

private:
    // Runs the bed's switch command with "true" or "false"; false when there is none.
    bool flip(bool on);

    _XDisplay* display_ = nullptr;
    unsigned long pixmap_ = 0;
    bool bedsOwnStopped_ = false;
    std::unique_ptr<OrbiskProcess> own_;
};

}  // namespace testx
