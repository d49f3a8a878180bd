/*
 * Turns each pointer action into one text command to a child process; the desktop size goes along
 * at the start and again with every move, since it can change between moves.
 */
#include "tests/support/VirtualPointer.h"

#include <string>

namespace testx {

VirtualPointer::VirtualPointer(int desktopWidth, int desktopHeight)
    : client_({ORBISK_VIRTUAL_POINTER, std::to_string(desktopWidth), std::to_string(desktopHeight)}) {}

void VirtualPointer::move(int x, int y, int desktopWidth, int desktopHeight) {
    client_.ask("move " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(desktopWidth) + " " +
                std::to_string(desktopHeight));
}
void VirtualPointer::press() { client_.ask("press"); }
void VirtualPointer::release() { client_.ask("release"); }

}  // namespace testx
