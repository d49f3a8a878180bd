// Making the screen whole again after a drag. Inverted drawing is undone only if nothing
// repainted the pixels in between; when something did, the erase leaves marks. So every screen
// area the drag's frames touched is noted, and when the drag ends the windows beneath are made
// to repaint it.
#pragma once

namespace framerepair {

// From now on note the areas drawn on the screen, forgetting any noted before.
void Begin();
// A screen area (x, y, w, h) an inverted drawing covered; ignored when no drag is noted.
void Note(int x, int y, int width, int height);
// Makes every window under the noted areas repaint them, clears the root there, and stops
// noting. Nothing when nothing was noted.
void Repair();

}  // namespace framerepair
