// Making the screen whole again after a drag. Inverted drawing is undone only if nothing
// repainted the pixels in between; when something did, the erase leaves marks. So every screen
// area the drag's frames touched is kept, and when the drag ends the windows beneath are made
// to repaint it.
#pragma once

namespace framerepair {

// From now on keep the areas drawn on the screen, forgetting any kept before.
void Begin();
// Makes every window under the kept areas repaint them, clears the root there, and stops
// keeping. Nothing when nothing was kept.
void Repair();

}  // namespace framerepair
