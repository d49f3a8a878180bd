// A display connection that dies ends the program. Qt's ends it at once with exit(1), the
// layer's through its own handler; either way the settings are saved first, and the frame
// leaves the screen through the connection still alive.
#pragma once

namespace connectionloss {

// Once the layer's connection is open and Qt has started.
void Install();

}  // namespace connectionloss
