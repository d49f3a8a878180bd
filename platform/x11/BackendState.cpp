#include "platform/x11/BackendState.h"

namespace x11backend {

// Never destroyed: what other files keep until exit (pooled segments, the stock bitmap) still
// asks for the connection as it goes. What the parts hold on the server is freed at shutdown,
// or with the connection.
State& Get() {
    static State* const state = new State();
    return *state;
}

}  // namespace x11backend
