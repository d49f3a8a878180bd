/*
 * Tells from raw xcb events whether a focus loss came from a grab starting or happened while a
 * grab was already active.
 */
#include "platform/seam/FocusEvents.h"

#include <xcb/xcb.h>

namespace focusevents {

bool LostWhileGrabbed(const void* event) {
    auto* e = static_cast<const xcb_generic_event_t*>(event);
    if (!e) return false;
    // The top bit marks events sent by another client, so it is masked off.
    int type = e->response_type & 0x7F;
    if (type != XCB_FOCUS_OUT) return false;
    return static_cast<const xcb_focus_out_event_t*>(event)->mode == XCB_NOTIFY_MODE_WHILE_GRABBED;
}

bool LostToGrab(const void* event) {
    auto* e = static_cast<const xcb_generic_event_t*>(event);
    return e && (e->response_type & 0x7F) == XCB_FOCUS_OUT &&
           static_cast<const xcb_focus_out_event_t*>(event)->mode == XCB_NOTIFY_MODE_GRAB;
}

}  // namespace focusevents
