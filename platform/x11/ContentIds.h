// Names for pictures: two bitmaps with the same non-zero name hold the same pixels. A screen
// copy that found nothing changed keeps its name, and a picture made from a named one by the
// same steps gets the same name each time, so repeated work can be seen and left out.
#pragma once

#include <cstdint>
#include <vector>

namespace contentid {

// A name no picture has had before.
std::uint64_t Fresh();
// The name of what `steps` (their kinds and arguments) make of the picture `parent`: the same
// for the same parent and steps while the layer remembers the pair; 0 for an unnamed parent.
std::uint64_t Derive(std::uint64_t parent, const std::vector<long>& steps);

}  // namespace contentid
