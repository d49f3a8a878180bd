// Whether a compositing manager runs on the layer's screen. Compositors come and go while the
// program runs, so this asks the server each time.
#pragma once

namespace compositor {

// True while some client owns the _NET_WM_CM_S<screen> selection.
bool Running();

}  // namespace compositor
