// The desktop's own pixels beside X's coordinates. On a scaled Wayland monitor XWayland's
// coordinates are logical: a monitor of 2560 x 1600 pixels at scale 2 is 1280 x 800 of them,
// while the screen cast's frames keep every pixel. The program works in the desktop's pixels,
// so that each of them is an N x N block at factor N; what X says or is told is mapped.
#pragma once

#include <vector>

#include "platform/seam/Monitors.h"

namespace desktoppixels {

struct Monitor {
    monitors::Area x;       // where X places it
    monitors::Area pixels;  // where it lies among the desktop's pixels
};

// Each monitor as large as its pixels (width, height; zero for X's size), moved right and down
// by what the monitors left of it in its row, and above it in its column, grew.
std::vector<Monitor> Layout(const std::vector<monitors::Area>& x, const std::vector<monitors::Area>& sizes);

struct Point {
    int x = 0, y = 0;
};
// A point between the two: on the monitor that holds it, else the nearest one, else unchanged.
Point FromX(const std::vector<Monitor>& layout, Point p);
Point ToX(const std::vector<Monitor>& layout, Point p);
// The desktop's pixels reach this far right and down (the X screen less its dead corners).
Point Extent(const std::vector<Monitor>& layout, Point xScreen);

}  // namespace desktoppixels
