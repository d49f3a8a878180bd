// Where the screen's pixels come from when the X root window does not show them (a Wayland
// desktop seen through XWayland). The X backend asks the installed source first and falls
// back to the root window; backends meet only here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/seam/DesktopPixels.h"

class ScreenSource {
public:
    virtual ~ScreenSource() = default;
    // Copies the screen area (sx, sy, w, h) into dst (row length dstWidth) at (dx, dy); parts
    // the source does not cover become black. False when the source has no picture yet.
    virtual bool Read(std::uint32_t* dst, int dstWidth, int dx, int dy, int w, int h, int sx,
                      int sy) = 0;
    // The pointer in screen coordinates, where the source knows it better than X, whose answer
    // now (in the same coordinates) is fromX.
    virtual bool CursorPos(desktoppixels::Point fromX, int* x, int* y) = 0;
    // The frames received so far, never counting down: the same count means the same picture.
    virtual unsigned Frames() const = 0;
    // Whether Read gives a picture now.
    virtual bool HasPicture() const = 0;
    // While there is no picture, what the window should say in its place, in a line or two;
    // empty once a picture is there.
    virtual std::string Notice() const { return {}; }
    // The user asked for the screen again (F5): a source without a picture tries anew.
    virtual void AskAgain() {}
    // Where its pixels are not X's coordinates (a scaled monitor), the monitors in both; the
    // coordinates of Read and CursorPos, and so the program's, are then the desktop's pixels.
    // Empty where the two are the same.
    virtual std::vector<desktoppixels::Monitor> Layout() const { return {}; }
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

// The windows that show the screen hear when the source's picture or notice changed by itself
// (the first frame came, the stream ended), so that they capture again.
void SetListener(std::function<void()> listener);
void Changed();

// Between X's coordinates and the program's, through the installed source's layout.
desktoppixels::Point FromX(desktoppixels::Point p);
desktoppixels::Point ToX(desktoppixels::Point p);
// The program's screen: X's screen, or as far as the desktop's pixels reach.
desktoppixels::Point Extent(desktoppixels::Point xScreen);

}  // namespace screensource
