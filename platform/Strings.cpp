/*
 * Copies a numbered string into the caller's buffer, always leaving room for the terminator:
 * "Hello" into 4 bytes gives "Hel" and returns 3.
 */
#include "platform/Strings.h"

#include <algorithm>
#include <cstring>

#include "platform/Resource.h"

int LoadString(UINT id, char* buffer, int bufferMax) {
    if (!buffer || bufferMax <= 0) return 0;
    const char* text = FindStringResource(id);
    int n = text ? std::min<int>(static_cast<int>(std::strlen(text)), bufferMax - 1) : 0;
    if (n > 0) std::memcpy(buffer, text, static_cast<std::size_t>(n));
    buffer[n] = '\0';
    return n;
}
