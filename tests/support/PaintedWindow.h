// Another program's window: override-redirect, so it lands exactly where asked, filled with
// one colour. Painted by the server from its background, or, when animated, by a thread of its
// own that fills it again every few milliseconds, as a video or a game would.
#pragma once

#include <memory>

struct _XDisplay;

namespace testx {

class PaintedWindow {
public:
    // rgb: 0xRRGGBB. Mapped and on the screen when the constructor returns; throws
    // std::runtime_error otherwise.
    PaintedWindow(int x, int y, int width, int height, unsigned rgb, bool animated);
    ~PaintedWindow();  // destroyed, as when its program exits
    PaintedWindow(const PaintedWindow&) = delete;
    PaintedWindow& operator=(const PaintedWindow&) = delete;

    const int x, y, width, height;
    const unsigned rgb;

private:
    class Animation;
    void close();

    _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    std::unique_ptr<Animation> animation_;
};

}  // namespace testx
