// What the entry asks of the screen-cast backend (platform/portal) on a Wayland desktop.
// Private to platform/.
#pragma once

#include <string>

namespace screencast {

// Asks the portal for one monitor, keeping the user's choice in the profile at profilePath
// under a section of its own, and installs the stream as the screen source. False, with the
// reason in *why, when there is no portal or it said no.
bool Start(const std::string& profilePath, std::string* why);

}  // namespace screencast
