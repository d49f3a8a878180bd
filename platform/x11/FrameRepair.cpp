#include "platform/seam/FrameRepair.h"

#include "platform/x11/DisplayFigure.h"
#include "platform/x11/RepaintUnder.h"
#include "platform/x11/XConnection.h"

namespace framerepair {

void Begin() { displayfigure::StartKeeping(); }

void Repair() {
    if (!xconn::Dpy()) return;
    // The last erase, if it is still held, goes before anything repaints under it.
    displayfigure::Flush();
    RepaintUnder(displayfigure::TakeKept());
}

}  // namespace framerepair
