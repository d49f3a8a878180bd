// Whether a compositing manager runs on the layer's screen. Compositors come and go while the
// program runs: the selection's owner is asked once, and its changes are followed by events,
// so that asking costs no round trip. Include this only in .cpp files, after any Qt header.
#pragma once

union _XEvent;

namespace compositor {

// True while some client owns the _NET_WM_CM_S<screen> selection, as far as the events read
// so far tell: after a round trip, every change made before it.
bool Running();

// Takes a change of the selection's owner that another reader of the connection's queue came
// upon; false for any other event.
bool Notice(const _XEvent& e);

}  // namespace compositor
