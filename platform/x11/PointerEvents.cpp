#include "platform/seam/PointerEvents.h"

#include <xcb/xcb.h>

#include <cstdint>

#include "platform/x11/XConnection.h"

namespace pointerevents {
namespace {

constexpr int kGenericEvent = 35;
constexpr std::uint16_t kXiButtonPress = 4, kXiMotion = 6;

// The head of an XInput 2 device event, as the protocol lays it out.
struct XiDeviceEvent {
    std::uint8_t response_type;
    std::uint8_t extension;
    std::uint16_t sequence;
    std::uint32_t length;
    std::uint16_t event_type;
    std::uint16_t deviceid;
    std::uint32_t time;
    std::uint32_t detail;
};

int XInputOpcode() {
    // The same server gives every connection the same opcode.
    static const int opcode = [] {
        int major = -1, event = 0, error = 0;
        Display* dpy = xconn::Dpy();
        return dpy && XQueryExtension(dpy, "XInputExtension", &major, &event, &error) ? major : -1;
    }();
    return opcode;
}

}  // namespace

Seen Read(const void* event) {
    auto* e = static_cast<const xcb_generic_event_t*>(event);
    if (!e) return {};
    int type = e->response_type & 0x7F;
    if (type == XCB_MOTION_NOTIFY) return {Kind::Motion, 0};
    if (type == XCB_BUTTON_PRESS) return {Kind::Press, static_cast<const xcb_button_press_event_t*>(event)->detail};
    if (type != kGenericEvent) return {};
    auto* xi = static_cast<const XiDeviceEvent*>(event);
    if (xi->extension != XInputOpcode()) return {};
    if (xi->event_type == kXiMotion) return {Kind::Motion, 0};
    if (xi->event_type == kXiButtonPress) return {Kind::Press, static_cast<int>(xi->detail)};
    return {};
}

}  // namespace pointerevents
