// The compositing manager of a display started with `scripts/with-xvfb --compositor NAME`:
// tests stop it and start it again, and show it the root pattern, since compositors paint the
// desktop from the background pixmap the desktop publishes rather than from the root's pixels.
#pragma once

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
    bool stop(XSession& x);
    bool start(XSession& x);
    // Viewable override-redirect windows of the program's frame overlay.
    int overlayWindows();

private:
    _XDisplay* display_ = nullptr;
    unsigned long pixmap_ = 0;
    bool bedsOwnStopped_ = false;
    std::unique_ptr<OrbiskProcess> own_;
};

}  // namespace testx
