// The keyboard's modifier state, as of the input event being handled.
#pragma once

#include "platform/Types.h"

// Negative (high bit set) while the key is down; only VK_SHIFT and VK_CONTROL are known.
short GetKeyState(int virtualKey);
