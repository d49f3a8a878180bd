// Another client's window that repaints itself all the time, as a video or an animation does,
// with pixels that never change: the root pattern of the area it covers. A compositor repaints
// the screen over it on every repaint, so whatever was drawn there on the root is lost.
#pragma once

#include <atomic>
#include <thread>

#include "tests/support/ScreenModel.h"

struct _XDisplay;

namespace testx {

class RepaintingWindow {
public:
    // Maps the window over `area` on $DISPLAY from a connection of its own; throws
    // std::runtime_error if it cannot.
    explicit RepaintingWindow(const Area& area);
    ~RepaintingWindow();
    RepaintingWindow(const RepaintingWindow&) = delete;
    RepaintingWindow& operator=(const RepaintingWindow&) = delete;

    bool mapped();
    int repaints() const { return repaints_.load(); }

private:
    void Repaint();

    _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    unsigned long pixmap_ = 0;
    unsigned long colormap_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> repaints_{0};
    std::thread painter_;
};

}  // namespace testx
