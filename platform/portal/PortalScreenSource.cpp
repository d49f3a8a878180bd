/*
 * Answers reads of the screen and the pointer from the portal stream, shifting between screen and
 * frame coordinates by the stream's position, and returns false, with the outputs untouched, when
 * the stream has failed or has nothing to give.
 */
#include "platform/portal/PortalScreenSource.h"

#include <algorithm>

namespace portal {

bool PortalScreenSource::Read(std::uint32_t* dst, int dstWidth, int dx, int dy, int w, int h, int sx, int sy) {
    const Frame& f = m_stream->Latest();
    if (m_stream->Failed() || !f.shown) return false;
    // Frame coordinates of the area; what lies outside the frame is black.
    int fx = sx - m_x, fy = sy - m_y;
    int x0 = std::max(fx, 0), x1 = std::min(fx + w, f.width);
    for (int row = 0; row < h; ++row) {
        std::uint32_t* out = dst + static_cast<std::size_t>(dy + row) * dstWidth + dx;
        std::fill(out, out + w, 0u);
        int y = fy + row;
        if (y < 0 || y >= f.height || x0 >= x1) continue;
        // With fx = -10, x0 is 0 and the pixels land 10 into the row, after the black ones.
        m_stream->ReadRow(y, x0, x1, out + (x0 - fx));
    }
    return true;
}

bool PortalScreenSource::CursorPos(int* x, int* y) {
    const Cursor& c = m_stream->Pointer();
    if (!m_cursorMetadata || !c.known || m_stream->Failed()) return false;
    *x = c.x + m_x;
    *y = c.y + m_y;
    return true;
}

}  // namespace portal
