// Several rectangles of the root read in one round trip, in the bitmaps' 0x00RRGGBB colours: for
// the thin strips of a figure on the screen, where a round trip each costs more than their
// pixels. Include this only in .cpp files, after any Qt header.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/PixelOps.h"

namespace rootreads {

// Each rectangle lies on the screen; (*out)[i] holds rects[i]'s rows, packed. False, with
// nothing promised, when any read failed.
bool Read(const std::vector<PixelRect>& rects, std::vector<std::vector<std::uint32_t>>* out);

}  // namespace rootreads
