// Screen copy on a Wayland desktop: the screen-cast portal's stream as the layer's screen
// source. This folder may use Qt Core and Qt D-Bus (the portal speaks D-Bus, and the stream
// runs from Qt's event loop) and libpipewire; never Qt Widgets or Gui, never X11.
#pragma once

#include <string>

namespace portalcapture {

// Asks the portal for one monitor, keeping the user's choice in the profile at profilePath
// under a section of its own, and installs the stream as the screen source. False, with the
// reason in *why, when there is no portal or it said no.
bool Start(const std::string& profilePath, std::string* why);

}  // namespace portalcapture
