// Two answers to where the pointer is on a Wayland desktop: X's, right over X windows and
// during a grab but stale elsewhere, and the one a screen cast's frames carry, right over every
// window but only as new as the last frame. During a drag X hears a move before the frame that
// shows it comes, so the frame's older place would put the capture a step behind the pointer,
// and it would stay there once the pointer stops. Whichever moved last is where the pointer is.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/seam/DesktopPixels.h"

namespace desktoppixels {

struct Stamped {
    Point at;
    std::int64_t when = 0;  // steady-clock time it was heard
};

class NewestPointer {
public:
    // x: X's answer now; cast: the frames' latest, if any; now: the steady clock's time.
    Point Pick(Point x, const std::optional<Stamped>& cast, std::int64_t now);

private:
    std::optional<Point> m_x;  // X's answer last time
    std::int64_t m_xMoved = 0;
};

}  // namespace desktoppixels
