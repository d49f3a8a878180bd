/*
 * Installs the portal's screen cast as the screen source.
 */
#include "platform/seam/ScreenCast.h"

#include <memory>

#include "platform/portal/PortalScreenSource.h"

namespace screencast {

// After one loss, report stays silent until a picture comes.
void Start(const std::string& profilePath, std::function<void(const std::string& why)> report) {
    screensource::Install(std::make_unique<portal::PortalScreenSource>(profilePath, std::move(report)));
}

}  // namespace screencast
