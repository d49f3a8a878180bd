// The layer's windows as assistive technology sees them: the frame and dialog roles, the
// annotations the program puts on them, hidden controls left out. Private to platform/.
#pragma once

namespace accessibleobjects {

// Once the application exists; before any window is shown.
void Install();

}  // namespace accessibleobjects
