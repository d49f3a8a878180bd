// Where the pointer is, from two places that each see it only part of the time: X over its own
// windows and during a grab, a cast's frames over the whole desktop but a frame late. Each keeps
// when its position last changed, and the one that changed last tells where the pointer is: a
// late frame that still shows where the pointer was does not undo a move X has already seen.
#pragma once

#include <cstdint>

namespace pointertrail {

struct Sighting {
    bool known = false;
    int x = 0, y = 0;
    std::int64_t changed = 0;  // when the position last changed, on Now's clock
};

// A position seen at time now; seen again, it keeps the time it first came.
void See(Sighting* s, int x, int y, std::int64_t now);

// The one that changed last; on a tie X's, which hears each move it sees as it happens.
const Sighting& Fresher(const Sighting& x, const Sighting& frames);

// A steady clock's time, in nanoseconds.
std::int64_t Now();

}  // namespace pointertrail
