#include "tests/support/PaintedWindow.h"

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "tests/support/ScreenChannels.h"

namespace testx {

// Fills the window on a connection of its own: Xlib connections are not shared between
// threads here.
class PaintedWindow::Animation {
public:
    Animation(unsigned long window, int width, int height, unsigned long pixel)
        : thread_([=, this] { run(window, width, height, pixel); }) {}
    ~Animation() {
        stop_ = true;
        thread_.join();
    }
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    bool filled() const { return filled_; }

private:
    void run(unsigned long window, int width, int height, unsigned long pixel) {
        Display* d = XOpenDisplay(nullptr);
        if (!d) return;
        GC gc = XCreateGC(d, window, 0, nullptr);
        XSetForeground(d, gc, pixel);
        while (!stop_) {
            XFillRectangle(d, window, gc, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
            XSync(d, False);
            filled_ = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(8));
        }
        XFreeGC(d, gc);
        XCloseDisplay(d);
    }

    std::atomic<bool> stop_{false};
    std::atomic<bool> filled_{false};
    std::thread thread_;  // last: it starts once the flags exist
};

PaintedWindow::PaintedWindow(int x_, int y_, int w, int h, unsigned colour, bool animated)
    : x(x_), y(y_), width(w), height(h), rgb(colour), display_(XOpenDisplay(nullptr)) {
    if (!display_) throw std::runtime_error("cannot open the display");
    int screen = DefaultScreen(display_);
    // Packed as the root pattern is, not rounded by the server's colour allocation, so the
    // tests know what the window's pixels read back as on any TrueColor screen.
    const Visual* v = DefaultVisual(display_, screen);
    unsigned long pixel =
        ScreenChannels(v->red_mask, v->green_mask, v->blue_mask, DefaultDepth(display_, screen)).pack(colour);
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixel = pixel;
    a.background_pixmap = None;
    // Animated, nobody paints it but its own thread.
    unsigned long mask = CWOverrideRedirect | (animated ? CWBackPixmap : CWBackPixel);
    window_ = XCreateWindow(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(w),
                            static_cast<unsigned>(h), 0, CopyFromParent, InputOutput, CopyFromParent, mask, &a);
    XMapRaised(display_, window_);
    XSync(display_, False);
    if (!animated) return;
    animation_ = std::make_unique<Animation>(window_, w, h, pixel);
    // The first fill is on the screen before the window counts as shown.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!animation_->filled()) {
        if (std::chrono::steady_clock::now() >= end) {
            close();
            throw std::runtime_error("the animated window was never painted");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

PaintedWindow::~PaintedWindow() { close(); }

void PaintedWindow::close() {
    animation_.reset();
    XDestroyWindow(display_, window_);
    XSync(display_, False);
    XCloseDisplay(display_);
    display_ = nullptr;
}

}  // namespace testx
