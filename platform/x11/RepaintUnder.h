// Makes the windows under screen areas repaint them: an override-redirect window with background
// None, shaped to the areas, mapped and unmapped over them. Mapping it paints nothing;
// unmapping it makes the server send Expose to every window beneath and paint the root's
// background there. The root is cleared as well, in case its background was set after the
// exposure reached it. Returns once the server has done it. Include this only in .cpp files.
#pragma once

#include <vector>

#include "platform/PixelOps.h"

void RepaintUnder(const std::vector<PixelRect>& areas);
