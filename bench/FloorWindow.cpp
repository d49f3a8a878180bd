/*
 * Copies screen pixels into a borderless window through images in memory shared with the X server.
 * The constructor makes the window and its images, then waits until the window is fully visible,
 * so callers check Ready() before the first transfer. Transfer uses one image for both the read
 * and the put, while TransferShown reads into a small image, stretches that into the large one and
 * puts the result.
 */
#include "bench/FloorWindow.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/PixelOps.h"

FloorWindow::FloorWindow(Display* dpy, int x, int y, int w, int h, int factor)
    : dpy_(dpy), w_(w), h_(h), factor_(factor) {
    XSetWindowAttributes a{};
    a.override_redirect = True;  // exactly where and how large we say, above everything
    a.background_pixmap = None;
    // Selected before the window is mapped, because WaitUnobscured depends on the VisibilityNotify
    // that mapping brings.
    a.event_mask = VisibilityChangeMask;
    win_ = XCreateWindow(dpy, DefaultRootWindow(dpy), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), 0,
                         CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixmap | CWEventMask, &a);
    gc_ = XCreateGC(dpy, win_, 0, nullptr);
    Make(&whole_, w, h);
    if (factor > 1) Make(&part_, w / factor, h / factor);
    XMapRaised(dpy, win_);
    visible_ = WaitUnobscured();
}

FloorWindow::~FloorWindow() {
    Free(&whole_);
    Free(&part_);
    XFreeGC(dpy_, gc_);
    XDestroyWindow(dpy_, win_);
    XSync(dpy_, False);
}

bool FloorWindow::Ready() const { return whole_.attached && (factor_ <= 1 || part_.attached) && visible_; }

void FloorWindow::Transfer(const geometry::Rect& area) {
    // Only the corner of the area counts here; the size read is that of the image.
    XShmGetImage(dpy_, DefaultRootWindow(dpy_), whole_.image, area.left, area.top, AllPlanes);
    XShmPutImage(dpy_, win_, gc_, whole_.image, 0, 0, 0, 0, static_cast<unsigned>(w_), static_cast<unsigned>(h_), False);
    // Waits until the server has done the put, so the next transfer cannot overwrite pixels still
    // being read.
    XSync(dpy_, False);
}

void FloorWindow::TransferShown(const geometry::Rect& area) {
    // Needs a factor above 1, or part_ has no image. At 640x480 and factor 4, part_ is 160x120, a
    // sixteenth of the pixels.
    geometry::Area shown = geometry::ZoomSource(w_, h_, factor_, true);
    XShmGetImage(dpy_, DefaultRootWindow(dpy_), part_.image, area.left + shown.x, area.top + shown.y, AllPlanes);
    auto* from = reinterpret_cast<std::uint32_t*>(part_.image->data);
    auto* to = reinterpret_cast<std::uint32_t*>(whole_.image->data);
    StretchPixels({to, w_, h_}, {0, 0, w_, h_}, {from, shown.width, shown.height}, {0, 0, shown.width, shown.height});
    XShmPutImage(dpy_, win_, gc_, whole_.image, 0, 0, 0, 0, static_cast<unsigned>(w_), static_cast<unsigned>(h_), False);
    XSync(dpy_, False);
}

void FloorWindow::Make(Shared* s, int w, int h) {
    s->image = XShmCreateImage(dpy_, DefaultVisual(dpy_, DefaultScreen(dpy_)), DefaultDepth(dpy_, DefaultScreen(dpy_)),
                               ZPixmap, nullptr, &s->segment, static_cast<unsigned>(w), static_cast<unsigned>(h));
    if (!s->image) return;
    s->segment.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(s->image->bytes_per_line) * h, IPC_CREAT | 0600);
    s->segment.shmaddr = s->image->data = static_cast<char*>(shmat(s->segment.shmid, nullptr, 0));
    s->segment.readOnly = False;
    s->attached = s->segment.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(dpy_, &s->segment);
    // The attach is only queued until this round trip. The server must hold the segment before it
    // is marked for removal; from then on it lasts until the last detach, even if the process
    // dies.
    XSync(dpy_, False);
    shmctl(s->segment.shmid, IPC_RMID, nullptr);
}

// An image that was never made passes through harmlessly, as every step checks its own part.
void FloorWindow::Free(Shared* s) {
    if (s->attached) XShmDetach(dpy_, &s->segment);
    XSync(dpy_, False);
    if (s->segment.shmaddr && s->segment.shmaddr != reinterpret_cast<char*>(-1)) shmdt(s->segment.shmaddr);
    if (s->image) {
        s->image->data = nullptr;
        XDestroyImage(s->image);
    }
    *s = {};
}

bool FloorWindow::WaitUnobscured() {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Matches no visibility state, so silence from the server ends in the timeout. The latest
    // event wins, and other events on this connection are dropped.
    int state = -1;
    while (std::chrono::steady_clock::now() < end) {
        while (XPending(dpy_)) {
            XEvent e;
            XNextEvent(dpy_, &e);
            if (e.type == VisibilityNotify && e.xvisibility.window == win_) state = e.xvisibility.state;
        }
        if (state == VisibilityUnobscured) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}
