// What the entry asks of the screen-cast backend (platform/portal) on a Wayland desktop.
// Private to platform/.
#pragma once

#include <functional>
#include <string>

namespace screencast {

// Installs the portal's stream as the screen source and asks the portal for a monitor, keeping
// the user's choice in the profile at profilePath under a section of its own. Returns at once:
// the answer comes from the event loop. report hears, once for each time the cast is lost, why
// there is no picture (no portal, refused, the stream ended).
void Start(const std::string& profilePath, std::function<void(const std::string& why)> report);

}  // namespace screencast
