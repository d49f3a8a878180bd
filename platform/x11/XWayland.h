// Whether the X server is XWayland. There a Wayland compositor shows the X windows, and the
// root window is never on the screen: nothing drawn on it can be seen.
#pragma once

#include <string>
#include <vector>

namespace xwayland {

// From what a server says of itself: XWayland 23 and later has an extension of its own name;
// every XWayland names its RandR outputs XWAYLAND0, XWAYLAND1 and so on.
bool Recognised(bool hasExtension, const std::vector<std::string>& outputNames);

// Asks the layer's server, once: it cannot change while the connection lasts.
bool Running();

}  // namespace xwayland
