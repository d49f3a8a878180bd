// Several screen rectangles read through shared memory in one round trip: every request goes
// out before any reply is awaited. Include this only in .cpp files, after any Qt header.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/PixelOps.h"

namespace sharedreads {

// Reads each rectangle of the root, all on the screen, into the pool's scratch memory; on
// success `landed` holds where each one's rows lie, packed, until the scratch is asked for
// again. Afterwards the server has handled every request sent; the events it sent before wait
// for a look that reads the connection. False, with nothing promised, when it cannot be done so.
bool Read(const std::vector<PixelRect>& rects, std::vector<std::uint32_t*>* landed);

}  // namespace sharedreads
