// Another client's window that repaints itself, with pixels that never change: the root pattern
// of the area it covers. All the time, as a video or an animation does, or only when asked, as
// a terminal printing a line does. A compositor repaints the screen over it on every repaint,
// and without one each repaint paints over whatever was inverted there on the root.
// A window made `Late` is such a terminal in full: its background is black, and what the server
// exposes it paints itself, a moment after the exposure, as a client busy elsewhere does.
#pragma once

#include <atomic>
#include <thread>

#include "tests/support/ScreenModel.h"

struct _XDisplay;

namespace testx {

class RepaintingWindow {
public:
    enum class Repaints { Continuously, WhenAsked, Late };
    // Maps the window over `area` on $DISPLAY from a connection of its own; throws
    // std::runtime_error if it cannot.
    explicit RepaintingWindow(const Area& area, Repaints repaints = Repaints::Continuously);
    ~RepaintingWindow();
    RepaintingWindow(const RepaintingWindow&) = delete;
    RepaintingWindow& operator=(const RepaintingWindow&) = delete;

    bool mapped();
    int repaints() const { return repaints_.load(); }
    // Repaints `part` (in the window's own coordinates) once; returns when the server has done
    // it. For a window not made to repaint continuously.
    void repaintOnce(const Area& part);

private:
    void Repaint();
    void PaintExposures(_XDisplay* dpy);

    _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    unsigned long pixmap_ = 0;  // the window's pixels
    bool late_ = false;
    unsigned long colormap_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> repaints_{0};
    std::thread painter_;
};

}  // namespace testx
