// Where the magnifier captures and what it enlarges: integer arithmetic only, with every
// division truncating toward zero.
#pragma once

#include <vector>

namespace geometry {

struct Point {
    int x;
    int y;
    friend bool operator==(const Point&, const Point&) = default;
};

// Right and bottom exclusive.
struct Rect {
    int left;
    int top;
    int right;
    int bottom;
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Area {
    int x;
    int y;
    int width;
    int height;
    friend bool operator==(const Area&, const Area&) = default;
};

struct GridLines {
    std::vector<int> xs;  // columns of the vertical lines
    std::vector<int> ys;  // rows of the horizontal lines
};

// A w x h rectangle centred on the focus, pushed inside the screen. The left (top) test runs
// first, so an area wider (taller) than the screen ends with a negative origin.
Rect CaptureRect(Point focus, int w, int h, int screenW, int screenH);

Point FrameCentre(const Rect& r);

// The part of a w x h capture that factor m enlarges to w x h: its centre, or its top-left.
Area ZoomSource(int w, int h, int m, bool centre);

// Lines every m pixels from the client origin while inside w x h.
GridLines GridPositions(int w, int h, int m);

}  // namespace geometry
