#include "platform/seam/NewestPointer.h"

namespace desktoppixels {

// X's answer counts as heard when it is first seen changed: no later than X heard it.
Point NewestPointer::Pick(Point x, const std::optional<Stamped>& cast, std::int64_t now) {
    if (!m_x || m_x->x != x.x || m_x->y != x.y) {
        m_x = x;
        m_xMoved = now;
    }
    return cast && cast->when > m_xMoved ? cast->at : x;
}

}  // namespace desktoppixels
