// A short text over the picture in a client area, where the screen's source has none to give
// (the screen cast asking, refused or lost): the user looks there, not at standard error.
// Include this only in .cpp files, after any Qt header.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <X11/Xlib.h>

#include "platform/PixelOps.h"

namespace screennotice {

struct FontFree {
    void operator()(XFontStruct* f) const;
};

// Lines separated by '\n', broken between words where too wide, centred in the rectangle
// (x, y, width, height) of the window in a box of their own; what does not fit is cut off.
// Laid out when made, which asks the server for the font: make it before the picture under it
// is put, so that no frame of a compositor can show the picture without the box.
class Notice {
public:
    Notice(unsigned long window, int x, int y, int width, int height, const std::string& text);
    void Draw() const;

private:
    int LineHeight() const;

    unsigned long window_;
    std::unique_ptr<XFontStruct, FontFree> font_;
    std::vector<std::string> lines_;
    PixelRect box_{};
};

}  // namespace screennotice
