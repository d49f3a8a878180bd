// The screen-cast portal's hand-shake: a session, one monitor chosen (once, when the portal
// keeps the choice under a restore token), started, and the PipeWire remote opened.
#pragma once

#include <string>

namespace portal {

struct CastOffer {
    bool ok = false;
    std::string error;        // why not, in a few words, when !ok
    int pipewireFd = -1;      // owned by the receiver
    unsigned node = 0;        // the stream's PipeWire node
    int x = 0, y = 0;         // the stream's place on the desktop, where the portal says
    int width = 0, height = 0;
    bool cursorMetadata = false;
    std::string restoreToken; // to pass next time, so the user is not asked again
};

// Blocks until the portal has answered (the user may be choosing a monitor).
CastOffer OpenScreenCast(const std::string& restoreToken);

}  // namespace portal
