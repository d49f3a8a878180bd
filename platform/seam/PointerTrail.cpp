/*
 * Stamps a position only when it differs from the last one, so two sources can be ranked by their
 * latest move.
 */
#include "platform/seam/PointerTrail.h"

#include <chrono>

namespace pointertrail {

void See(Sighting* s, int x, int y, std::int64_t now) {
    if (s->known && s->x == x && s->y == y) return;
    *s = {true, x, y, now};
}

const Sighting& Fresher(const Sighting& x, const Sighting& frames) {
    // With neither known, x comes back, still unknown.
    if (!frames.known) return x;
    if (!x.known) return frames;
    return frames.changed > x.changed ? frames : x;
}

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace pointertrail
