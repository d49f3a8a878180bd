// Popups that keep the keyboard when a window manager moves the focus under them. Private to
// platform/.
#pragma once

namespace popupfocus {

// Once, after the application object exists.
void Install();

}  // namespace popupfocus
