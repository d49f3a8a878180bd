// The pointer as the X server reports it on Qt's own connection, for the times Qt does not
// pass its events on. Private to platform/.
#pragma once

namespace pointerevents {

enum class Kind { Other, Motion, Press };

struct Seen {
    Kind kind = Kind::Other;
    int button = 0;  // for a press: 1 left, 2 middle, 3 right
};

// What a native event of Qt's connection (an xcb_generic_event_t) says of the pointer, core or
// XInput 2.
Seen Read(const void* event);

}  // namespace pointerevents
