// What a copy costs until a clipboard manager holds it: Copy itself, then every type the
// clipboard offers read by another client, one after the other, as a desktop's manager reads
// them while the ending program waits for it. A picture of all-different colours is the worst
// case for the types that list colours.
#include <QApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "imaging/ScreenGrab.h"
#include "platform/Clipboard.h"
#include "platform/Gdi.h"
#include "platform/qt/QtSetup.h"
#include "platform/seam/Display.h"
#include "tests/support/ClipboardReader.h"

// Last: Xlib's macros would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

struct Taken {
    int types = 0;
    std::size_t bytes = 0;
};

// Every type offered but the selection protocol's own.
Taken ReadEveryType() {
    Taken taken;
    for (const std::string& target : testx::ClipboardTargets()) {
        if (target == "TARGETS" || target == "MULTIPLE" || target == "TIMESTAMP" ||
            target == "SAVE_TARGETS")
            continue;
        if (std::optional<std::string> bytes = testx::ReadClipboard(target)) {
            ++taken.types;
            taken.bytes += bytes->size();
        }
    }
    return taken;
}

// A window over the whole screen showing every pixel in a colour of its own.
class Picture {
public:
    explicit Picture(Display* dpy) : dpy_(dpy) {
        int screen = DefaultScreen(dpy_);
        int w = DisplayWidth(dpy_, screen), h = DisplayHeight(dpy_, screen);
        XSetWindowAttributes a{};
        a.override_redirect = True;
        win_ = XCreateWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h),
                             0, CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect, &a);
        XMapRaised(dpy_, win_);
        XSync(dpy_, False);
        XImage* image = XCreateImage(dpy_, DefaultVisual(dpy_, screen), static_cast<unsigned>(DefaultDepth(dpy_, screen)),
                                     ZPixmap, 0, nullptr, static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
        std::vector<char> pixels(static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(h));
        image->data = pixels.data();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) XPutPixel(image, x, y, static_cast<unsigned long>(y * w + x) & 0xffffffu);
        GC gc = XCreateGC(dpy_, win_, 0, nullptr);
        XPutImage(dpy_, win_, gc, image, 0, 0, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
        XFreeGC(dpy_, gc);
        image->data = nullptr;
        XDestroyImage(image);
        XSync(dpy_, False);
    }
    ~Picture() {
        XDestroyWindow(dpy_, win_);
        XSync(dpy_, False);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

private:
    Display* dpy_;
    Window win_ = 0;
};

void HandOver(benchmark::State& state, int w, int h) {
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    CRect area{sw / 2 - w / 2, sh / 2 - h / 2, sw / 2 - w / 2 + w, sh / 2 - h / 2 + h};
    Taken taken;
    for (auto _ : state) {
        if (!OpenClipboard(nullptr)) {
            state.SkipWithError("the clipboard does not open");
            return;
        }
        EmptyClipboard();
        SetClipboardData(CF_BITMAP, CopyScreenArea(area));
        CloseClipboard();
        // The other client reads while this one serves it from the event loop, as at exit.
        std::atomic<bool> done{false};
        std::thread reader([&] {
            taken = ReadEveryType();
            done = true;
        });
        while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        reader.join();
    }
    state.counters["types"] = taken.types;
    state.counters["MB"] = static_cast<double>(taken.bytes) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    if (!display::Open()) {
        std::fprintf(stderr, "orbisk_clipboard_bench: no X display; run it under scripts/with-xvfb\n");
        return 1;
    }
    qtsetup::BeforeApplication();
    QApplication qapp(argc, argv);
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return 1;
    {
        Picture picture(dpy);
        for (auto [w, h] : {std::pair{640, 480}, std::pair{1280, 960}}) {
            std::string name = "CopyToManager/" + std::to_string(w) + "x" + std::to_string(h);
            benchmark::RegisterBenchmark(name.c_str(), HandOver, w, h)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
        }
        benchmark::RunSpecifiedBenchmarks();
    }
    XCloseDisplay(dpy);
    benchmark::Shutdown();
    return 0;
}
