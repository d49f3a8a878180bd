#include "platform/seam/ScreenCast.h"

#include <unistd.h>

#include <memory>

#include "platform/ProfileStore.h"
#include "platform/portal/PipeWireStream.h"
#include "platform/portal/PortalScreenSource.h"
#include "platform/portal/ScreenCastPortal.h"

namespace screencast {

namespace {

// Never in [Settings]: the token is the portal's, not one of the program's settings.
constexpr const char* kSection = "ScreenCast";
constexpr const char* kTokenKey = "RestoreToken";
// Frames come only when the screen changes, so a still desktop may send none for a while;
// until one comes the screen copy reads what X shows.
constexpr int kFirstFrameMs = 1000;

}  // namespace

bool Start(const std::string& profilePath, std::string* why) {
    ProfileStore store(profilePath);
    portal::CastOffer offer = portal::OpenScreenCast(store.ReadText(kSection, kTokenKey).value_or(""));
    if (!offer.ok) {
        *why = offer.error;
        return false;
    }
    // A token is good for one use; the portal hands out the next one with each start.
    if (!offer.restoreToken.empty()) store.WriteText(kSection, kTokenKey, offer.restoreToken);
    auto stream = std::make_unique<portal::PipeWireStream>(offer.pipewireFd, offer.node);
    stream->WaitForFrame(0, kFirstFrameMs);
    if (stream->Failed()) {
        *why = "the screen-cast stream failed";
        return false;
    }
    screensource::Install(
        std::make_unique<portal::PortalScreenSource>(std::move(stream), offer.x, offer.y, offer.cursorMetadata));
    return true;
}

}  // namespace screencast
