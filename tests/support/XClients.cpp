/*
 * Each function works on a display connection of its own that closes on return, so nothing is
 * shared between calls. An id from ClientsOf or ClientOf can be passed to KillClient, since a base
 * lies in its client's range.
 */
#include "tests/support/XClients.h"

#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>

#include <memory>

namespace testx {
namespace {

struct DisplayClose {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayClose>;

}  // namespace

std::vector<unsigned long> ClientsOf(long pid) {
    DisplayPtr dpy(XOpenDisplay(nullptr));
    std::vector<unsigned long> bases;
    int event = 0, error = 0;
    if (!dpy || !XResQueryExtension(dpy.get(), &event, &error)) return bases;
    // Client 0 asks for all clients, so the filter by pid happens in the loop below.
    XResClientIdSpec all{0, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue* ids = nullptr;
    if (XResQueryClientIds(dpy.get(), 1, &all, &count, &ids) != Success) return bases;
    for (long i = 0; i < count; ++i)
        if (XResGetClientPid(&ids[i]) == pid) bases.push_back(ids[i].spec.client);
    XResClientIdsDestroy(count, ids);
    return bases;
}

unsigned long ClientOf(unsigned long resource) {
    DisplayPtr dpy(XOpenDisplay(nullptr));
    int event = 0, error = 0, count = 0;
    XResClient* clients = nullptr;
    if (!dpy || !XResQueryExtension(dpy.get(), &event, &error) || !XResQueryClients(dpy.get(), &count, &clients)) return 0;
    unsigned long base = 0;
    // With a mask of 0x1fffff, resource 0x2400007 gives the base 0x2400000.
    for (int i = 0; i < count; ++i)
        if ((resource & ~clients[i].resource_mask) == clients[i].resource_base) base = clients[i].resource_base;
    XFree(clients);
    return base;
}

void KillClient(unsigned long resource) {
    DisplayPtr dpy(XOpenDisplay(nullptr));
    if (!dpy) return;
    XKillClient(dpy.get(), resource);
    // Waits until the server has handled the kill before the connection closes.
    XSync(dpy.get(), False);
}

}  // namespace testx
