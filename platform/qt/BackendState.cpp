/*
 * Hands out one mutable State by reference, so callers share each other's changes.
 */
#include "platform/qt/BackendState.h"

namespace qtbackend {

State& Get() {
    static State state;
    return state;
}

}  // namespace qtbackend
