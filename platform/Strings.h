// The program's strings, by number.
#pragma once

#include "platform/Types.h"

// Copies string `id` into the buffer, cut to bufferMax - 1 characters and terminated; returns
// its length, 0 (an empty text) when there is no such string.
int LoadString(UINT id, char* buffer, int bufferMax);
