// A line per dispatched message and per window paint, written to the file named by ORBISK_TRACE.
// Off, and free, when the variable is unset; tests read it to see order and count.
#pragma once

#include <initializer_list>

#include "platform/Types.h"

namespace trace {

void Message(const void* window, UINT message, WPARAM wParam, LPARAM lParam);
void Event(const char* what, std::initializer_list<long> values);

}  // namespace trace
