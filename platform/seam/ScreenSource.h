// Where the screen's pixels come from when the X root window does not show them (a Wayland
// desktop seen through XWayland). The X backend asks the installed source first and falls
// back to the root window; backends meet only here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class ScreenSource {
public:
    virtual ~ScreenSource() = default;
    // Copies the screen area (sx, sy, w, h) into dst (row length dstWidth) at (dx, dy); parts
    // the source does not cover become black. False when the source has no picture yet.
    virtual bool Read(std::uint32_t* dst, int dstWidth, int dx, int dy, int w, int h, int sx,
                      int sy) = 0;
    // The pointer in screen coordinates, where the source knows it.
    virtual bool CursorPos(int* x, int* y) = 0;
    // The frames received so far. The program never asks; the capture benchmark counts how
    // many frames a change takes to reach a copy, and it sees the source only through here.
    virtual unsigned Frames() const = 0;
};

namespace screensource {

// The source the screen copy uses; null means the X root window.
ScreenSource* Current();
void Install(std::unique_ptr<ScreenSource> source);
void Reset();

// The entry names how a source is started once the profile's place is known (the source
// keeps its own state there); the application object calls Start when it names the profile.
using Starter = std::function<void(const std::string& profilePath)>;
void SetStarter(Starter starter);
void Start(const std::string& profilePath);

}  // namespace screensource
