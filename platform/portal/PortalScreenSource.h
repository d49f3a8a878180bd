// The portal stream's latest frame as the screen: stream pixels map to screen coordinates
// by the stream's position on the desktop (one monitor, scale 1).
// This folder may use Qt Core and Qt D-Bus (the portal speaks D-Bus, and the stream runs from
// Qt's event loop) and libpipewire; never Qt Widgets or Gui, never X11, no other backend.
#pragma once

#include <memory>

#include "platform/seam/ScreenSource.h"
#include "platform/portal/PipeWireStream.h"

namespace portal {

class PortalScreenSource : public ScreenSource {
public:
    PortalScreenSource(std::unique_ptr<PipeWireStream> stream, int x, int y, bool cursorMetadata)
        : m_stream(std::move(stream)), m_x(x), m_y(y), m_cursorMetadata(cursorMetadata) {}

    bool Read(std::uint32_t* dst, int dstWidth, int dx, int dy, int w, int h, int sx, int sy) override;
    bool CursorPos(int* x, int* y) override;
    unsigned Frames() const override { return m_stream->Latest().serial; }

private:
    std::unique_ptr<PipeWireStream> m_stream;
    int m_x = 0, m_y = 0;
    bool m_cursorMetadata = false;
};

}  // namespace portal
