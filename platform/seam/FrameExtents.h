// What the window manager puts around a top-level window, so that the whole frame can be
// placed. The Qt backend asks; the X backend answers.
#pragma once

namespace windowframe {

struct Extents {
    int left = 0, right = 0, top = 0, bottom = 0;
};

// Before the map: asks the window manager for the frame it will give window `w` and waits
// briefly for the answer. False when none comes (no window manager, or one that answers only
// once the window is mapped).
bool Request(unsigned long w, Extents* out);

// After the map, without waiting: the frame as the window manager announces it, else as the
// window it reparented `w` into shows it. False while `w` is not framed (yet, or ever).
bool Framed(unsigned long w, Extents* out);

}  // namespace windowframe
