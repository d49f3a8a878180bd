// A PipeWire video stream of shared-memory frames, run from the Qt event loop: the loop's fd
// is watched by a socket notifier, so every callback, and the frame it leaves, is on the GUI
// thread like everything else the program sees.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/seam/PointerTrail.h"

namespace portal {

struct Frame {
    int width = 0, height = 0;
    bool shown = false;   // a picture is held
    unsigned serial = 0;  // counts the frames received
};

// Whether PipeWire takes a connection of this process's own now.
bool PipeWireAnswers();

class PipeWireStream {
public:
    // Takes the remote's fd; the stream starts at once on node.
    PipeWireStream(int fd, unsigned node);
    ~PipeWireStream();
    PipeWireStream(const PipeWireStream&) = delete;
    PipeWireStream& operator=(const PipeWireStream&) = delete;

    bool Failed() const;
    const Frame& Latest() const;
    // Columns [x0, x1) of row y of the latest frame as 0x00RRGGBB pixels, the X screen's own.
    // The frame stays in the stream's buffer until the next one comes, so only what is read
    // is converted.
    void ReadRow(int y, int x0, int x1, std::uint32_t* out) const;
    // Stream coordinates of the pointer, as the latest frame that carried it had it.
    const pointertrail::Sighting& Pointer() const;
    // Called from the event loop when the first frame has come and when the stream has ended
    // (PipeWire gone, the node removed); not for what happened before it was set.
    void SetListener(std::function<void()> onEvent);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace portal
