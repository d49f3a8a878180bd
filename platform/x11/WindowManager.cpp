/*
 * Fetches up to 4096 atoms from the root's list and scans them for the one asked; a property that
 * is missing or not in 32-bit items counts as an empty list.
 */
#include "platform/x11/WindowManager.h"

#include <X11/Xatom.h>

#include "platform/x11/XConnection.h"
#include "platform/x11/XOwners.h"

namespace windowmanager {

bool Supports(Atom atom) {
    Display* dpy = xconn::Dpy();
    if (!dpy) return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* raw = nullptr;
    if (XGetWindowProperty(dpy, xconn::Root(), XInternAtom(dpy, "_NET_SUPPORTED", False), 0, 4096, False, XA_ATOM,
                           &type, &format, &count, &after, &raw) != Success)
        return false;
    xown::Data<unsigned char> data(raw);
    if (!data || format != 32) return false;
    // Xlib hands back format 32 items as longs, eight bytes each on 64-bit Linux, which is Atom's
    // own size.
    auto* atoms = reinterpret_cast<const Atom*>(data.get());
    for (unsigned long i = 0; i < count; ++i)
        if (atoms[i] == atom) return true;
    return false;
}

}  // namespace windowmanager
