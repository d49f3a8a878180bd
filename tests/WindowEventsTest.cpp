// The layer's watch on its windows, seen from the layer's own connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/seam/FrameExtents.h"
#include "platform/seam/WindowEvents.h"
#include "tests/support/LayerTest.h"

namespace {

class WindowEventsTest : public testx::LayerTest {};

bool Heard(unsigned long window, windowevents::Kind kind, std::chrono::milliseconds deadline = std::chrono::seconds(5)) {
    auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        std::vector<windowevents::Event> events = windowevents::Take();
        if (std::any_of(events.begin(), events.end(),
                        [&](const windowevents::Event& e) { return e.window == window && e.kind == kind; }))
            return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Asking the window manager for the frame listens to the window's properties for a moment; the
// watch on the same window must still hear of it being unmapped afterwards.
TEST_F(WindowEventsTest, TheWatchOutlastsAFrameRequestOnTheSameWindow) {
    Display* dpy = xconn::Dpy();
    XSetWindowAttributes attributes{};
    Window w = XCreateWindow(dpy, xconn::Root(), 100, 100, 120, 80, 0, CopyFromParent, InputOutput, CopyFromParent, 0,
                             &attributes);
    windowevents::Watch(w);
    windowframe::Extents frame;
    windowframe::Request(w, &frame);
    XMapWindow(dpy, w);
    XSync(dpy, False);
    ASSERT_TRUE(x_->waitUntil([&] { return x_->geometry(w).mapped; }));
    windowevents::Take();
    x_->unmapWindow(w);
    EXPECT_TRUE(Heard(w, windowevents::Kind::Unmapped));
    windowevents::Unwatch(w);
    XDestroyWindow(dpy, w);
    XSync(dpy, False);
}

}  // namespace
