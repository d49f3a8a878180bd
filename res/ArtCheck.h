// Compile-time checks of the pixel art that icons and cursors are drawn from.
#pragma once

#include <cstddef>
#include <string>

#include "platform/Resource.h"

// A row of the wrong length or a mistyped colour key is caught here rather than on screen.
template <std::size_t Height, std::size_t Colours>
constexpr bool ArtIsWellFormed(const char* const (&rows)[Height], int width, int height,
                               const PaletteEntry (&palette)[Colours]) {
    if (static_cast<int>(Height) != height) return false;
    for (const char* row : rows) {
        if (std::char_traits<char>::length(row) != static_cast<std::size_t>(width)) return false;
        for (const char* p = row; *p != '\0'; ++p) {
            if (*p == '.') continue;
            bool known = false;
            for (const PaletteEntry& entry : palette) known = known || entry.key == *p;
            if (!known) return false;
        }
    }
    return true;
}
