/*
 * Collects two signs from the server, an extension and the output names, and leaves the verdict to
 * Recognised, which works on plain values and needs no connection. Running keeps the first verdict
 * for the life of the process, and IsXWayland passes it on.
 */
#include "platform/x11/XWayland.h"

#include <X11/extensions/Xrandr.h>

#include <memory>

#include "platform/seam/Display.h"
#include "platform/x11/XConnection.h"

namespace xwayland {
namespace {

bool HasExtension(Display* dpy) {
    int opcode = 0, event = 0, error = 0;
    return XQueryExtension(dpy, "XWAYLAND", &opcode, &event, &error) != 0;
}

std::vector<std::string> OutputNames(Display* dpy) {
    std::vector<std::string> names;
    int event = 0, error = 0, major = 0, minor = 0;
    // XRRGetScreenResourcesCurrent came with RandR 1.3; an older server gets an empty list, which
    // counts as no sign.
    if (!XRRQueryExtension(dpy, &event, &error) || !XRRQueryVersion(dpy, &major, &minor) ||
        (major == 1 && minor < 3))
        return names;
    std::unique_ptr<XRRScreenResources, decltype(&XRRFreeScreenResources)> resources(
        XRRGetScreenResourcesCurrent(dpy, xconn::Root()), &XRRFreeScreenResources);
    if (!resources) return names;
    for (int i = 0; i < resources->noutput; ++i) {
        std::unique_ptr<XRROutputInfo, decltype(&XRRFreeOutputInfo)> info(
            XRRGetOutputInfo(dpy, resources.get(), resources->outputs[i]), &XRRFreeOutputInfo);
        if (info && info->name) names.emplace_back(info->name, static_cast<std::size_t>(info->nameLen));
    }
    return names;
}

}  // namespace

bool Recognised(bool hasExtension, const std::vector<std::string>& outputNames) {
    if (hasExtension) return true;
    for (const std::string& name : outputNames) {
        const std::string prefix = "XWAYLAND";
        // Digits must follow the prefix to the end: XWAYLAND0 and XWAYLAND12 pass, XWAYLAND alone
        // and XWAYLAND-1 do not.
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
            name.find_first_not_of("0123456789", prefix.size()) == std::string::npos)
            return true;
    }
    return false;
}

bool Running() {
    // Asked before the connection is open, this settles on false for good, so xconn::Open has to
    // come first.
    static const bool running = [] {
        Display* dpy = xconn::Dpy();
        return dpy && Recognised(HasExtension(dpy), OutputNames(dpy));
    }();
    return running;
}

}  // namespace xwayland

bool display::IsXWayland() { return xwayland::Running(); }
