// The dialog manager's default push button: the template's default is shown as such, a push
// button that takes the focus becomes the default while it has it, and Enter anywhere else goes
// to the default.
#pragma once

struct WindowImpl;

namespace defaultbutton {

// Marks the template's default and follows the focus from now on; call once the controls exist.
void Track(WindowImpl* w);
// The command Enter sends when the focus is not on a push button: the default's id, else IDOK.
int Id(const WindowImpl* w);

}  // namespace defaultbutton
