// A PipeWire video stream of shared-memory frames, run from the Qt event loop: the loop's fd
// is watched by a socket notifier, so every callback, and the frame it leaves, is on the GUI
// thread like everything else the program sees.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace portal {

struct Frame {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, as the X screen's 32-bit pixels
    unsigned serial = 0;                // counts the frames received
};

struct Cursor {
    bool known = false;
    int x = 0, y = 0;  // stream coordinates of the pointer's position
};

class PipeWireStream {
public:
    // Takes the remote's fd; the stream starts at once on node.
    PipeWireStream(int fd, unsigned node);
    ~PipeWireStream();
    PipeWireStream(const PipeWireStream&) = delete;
    PipeWireStream& operator=(const PipeWireStream&) = delete;

    bool Failed() const;
    const Frame& Latest() const;
    const Cursor& Pointer() const;
    // Runs the event loop until a frame newer than serial arrives, the stream fails, or
    // timeoutMs pass; true when one came.
    bool WaitForFrame(unsigned serial, int timeoutMs);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace portal
