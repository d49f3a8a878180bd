// The seat's pointer on the Wayland bed: the orbisk-virtual-pointer client run as a child,
// driven line by line. Each call returns once the compositor has handled the input.
#pragma once

#include "tests/support/LineChild.h"

namespace testx {

class VirtualPointer {
public:
    // Throws std::runtime_error when the client cannot start or gets no device.
    VirtualPointer(int desktopWidth, int desktopHeight);

    // The desktop's size as it is now, all outputs together, in the compositor's coordinates.
    void move(int x, int y, int desktopWidth, int desktopHeight);
    void press();
    void release();

private:
    // Closing its stdin ends the client, and its device goes with its connection.
    LineChild client_;
};

}  // namespace testx
