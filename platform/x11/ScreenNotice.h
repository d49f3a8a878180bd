// A short text over the picture in a client area, where the screen's source has none to give
// (the screen cast asking, refused or lost): the user looks there, not at standard error.
// Include this only in .cpp files, after any Qt header.
#pragma once

#include <string>

namespace screennotice {

// Lines separated by '\n', broken between words where too wide, centred in the rectangle
// (x, y, width, height) of the window in a box of their own; what does not fit is cut off.
void Draw(unsigned long window, int x, int y, int width, int height, const std::string& text);

}  // namespace screennotice
