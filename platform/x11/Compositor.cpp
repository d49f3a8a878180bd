#include "platform/x11/Compositor.h"

#include <string>

#include "platform/x11/XConnection.h"

namespace compositor {

bool Running() {
    Display* dpy = xconn::Dpy();
    if (!dpy) return false;
    static const Atom selection =
        XInternAtom(dpy, ("_NET_WM_CM_S" + std::to_string(DefaultScreen(dpy))).c_str(), False);
    return XGetSelectionOwner(dpy, selection) != 0;
}

}  // namespace compositor
