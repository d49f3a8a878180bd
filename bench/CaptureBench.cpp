// What one frame's screen copy costs on each path the program has: the X root window (on
// Xvfb) or the screen-cast stream's latest frame (on a Wayland desktop), with the zoom at
// factor 4 stretched into memory as the magnifier paints it. On a Wayland desktop, also what
// each stream frame costs to take in, and how many frames a change on the screen needs to
// reach a copy. bench/capture-paths.sh runs it on both and sets them side by side.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/ScreenGrab.h"
#include "platform/Gdi.h"
#include "platform/qt/QtSetup.h"
#include "platform/seam/Display.h"
#include "platform/seam/ScreenCast.h"
#include "platform/seam/ScreenSource.h"

// Last: Xlib's macros would break the headers above.
#include <X11/Xlib.h>

namespace {

constexpr int kFactor = 4;

double ProcessCpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The X server process of DISPLAY: the one given the display's name on its command line.
long ServerPid() {
    const char* display = std::getenv("DISPLAY");
    const char* colon = display ? std::strchr(display, ':') : nullptr;
    if (!colon) return 0;
    std::string name = ":";
    name += std::to_string(std::atoi(colon + 1));
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        long pid = std::atol(entry.path().filename().c_str());
        if (pid <= 0) continue;
        std::ifstream file(entry.path() / "cmdline");
        std::string arg0, arg;
        if (!std::getline(file, arg0, '\0')) continue;
        std::string exe = std::filesystem::path(arg0).filename().string();
        if (exe != "Xvfb" && exe != "Xwayland" && exe != "Xorg") continue;
        while (std::getline(file, arg, '\0'))
            if (arg == name) return pid;
    }
    return 0;
}

// The X server's CPU so far, summed over its threads: on the X11 path the server does the copy.
double ServerCpu() {
    static const long pid = ServerPid();
    double total = 0;
    std::error_code ec;
    if (pid <= 0) return 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        unsigned long long ns = 0;
        if (std::ifstream(task.path() / "schedstat") >> ns) total += static_cast<double>(ns) * 1e-9;
    }
    return total;
}

// One frame: the capture about the screen's centre, then its middle quarter stretched over it.
// The area moves by a pixel each frame, as under a moving pointer: the same area again is, on
// either path, the last copy with nothing read.
void Frame(int w, int h) {
    static int step = 0;
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    int x = sw / 2 - w / 2 + (++step % 2);
    CRect area{x, sh / 2 - h / 2, x + w, sh / 2 - h / 2 + h};
    HBITMAP capture = CopyScreenArea(area);
    HDC screen = GetDC(GetDesktopWindow());
    HDC src = CreateCompatibleDC(screen), dst = CreateCompatibleDC(screen);
    HBITMAP zoom = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ oldSrc = SelectObject(src, capture), oldDst = SelectObject(dst, zoom);
    int zw = w / kFactor, zh = h / kFactor;
    StretchBlt(dst, 0, 0, w, h, src, w / 2 - zw / 2, h / 2 - zh / 2, zw, zh, SRCCOPY);
    SelectObject(src, oldSrc);
    SelectObject(dst, oldDst);
    DeleteObject(zoom);
    DeleteObject(capture);
    DeleteDC(src);
    DeleteDC(dst);
    ReleaseDC(GetDesktopWindow(), screen);
}

void Copy(benchmark::State& state, int w, int h) {
    double server = ServerCpu();
    for (auto _ : state) {
        Frame(w, h);
        // The stream's frames come in through the event loop, as in the program.
        QCoreApplication::processEvents();
    }
    if (server > 0) state.counters["X_server_cpu_ms"] = benchmark::Counter((ServerCpu() - server) * 1e3, benchmark::Counter::kAvgIterations);
}

// A window of our own whose colour the measurements below change: override-redirect, so the
// compositor puts it exactly where asked.
class Patch {
public:
    explicit Patch(Display* dpy) : dpy_(dpy) {
        XSetWindowAttributes a{};
        a.override_redirect = True;
        a.background_pixel = 0;
        win_ = XCreateWindow(dpy_, DefaultRootWindow(dpy_), kX, kY, kSize, kSize, 0, CopyFromParent, InputOutput,
                             CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
        XMapRaised(dpy_, win_);
        XSync(dpy_, False);
    }
    ~Patch() {
        XDestroyWindow(dpy_, win_);
        XSync(dpy_, False);
    }
    Patch(const Patch&) = delete;
    Patch& operator=(const Patch&) = delete;

    void Paint(unsigned long rgb) {
        XSetWindowBackground(dpy_, win_, rgb);
        XClearWindow(dpy_, win_);
        XSync(dpy_, False);
    }
    // The patch's middle pixel as a copy of the screen gives it now.
    unsigned long Copied() {
        HBITMAP b = CopyScreenArea({kX + kSize / 2, kY + kSize / 2, kX + kSize / 2 + 1, kY + kSize / 2 + 1});
        int w = 0, h = 0;
        const std::uint32_t* p = BitmapPixels(b, &w, &h);
        unsigned long v = p && w > 0 ? p[0] : ~0ul;
        DeleteObject(b);
        return v;
    }

    static constexpr int kX = 40, kY = 40, kSize = 64;

private:
    Display* dpy_;
    Window win_ = 0;
};

unsigned Frames() {
    ScreenSource* source = screensource::Current();
    return source ? source->Frames() : 0;
}

// Runs the event loop until a frame after `after` is in, for at most 1 s.
bool NextFrame(unsigned after) {
    QElapsedTimer t;
    t.start();
    while (Frames() <= after && t.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return Frames() > after;
}

// Frames behind: 0 when the first frame after a change already shows it in a copy.
void MeasureLatency(Display* dpy) {
    Patch patch(dpy);
    std::vector<int> behind;
    std::vector<double> ms;
    unsigned long colours[] = {0xff0000, 0x00ff00};
    for (int i = 0; i < 20; ++i) {
        unsigned long want = colours[i % 2];
        patch.Paint(want);
        QElapsedTimer t;
        t.start();
        unsigned start = Frames();
        int frames = 0;
        bool seen = false;
        for (unsigned at = start; frames < 10 && NextFrame(at); at = Frames(), ++frames)
            if ((seen = patch.Copied() == want)) break;
        if (!seen) {
            std::printf("latency: change %d never reached a copy within %d frames\n", i, frames);
            continue;
        }
        behind.push_back(frames);
        ms.push_back(static_cast<double>(t.nsecsElapsed()) * 1e-6);
    }
    if (behind.empty()) return;
    std::sort(behind.begin(), behind.end());
    std::sort(ms.begin(), ms.end());
    std::printf("latency, change on screen to a copy showing it (%zu changes): median %d frames behind "
                "(max %d), median %.1f ms (max %.1f)\n",
                behind.size(), behind[behind.size() / 2], behind.back(), ms[ms.size() / 2], ms.back());
}

// Runs the event loop for ms milliseconds, sleeping while nothing comes.
void RunLoop(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The stream's own cost: its frames taken in while the screen changes at 30 Hz, client CPU
// per frame (the changes' own few X requests included).
void MeasureStream(Display* dpy) {
    Patch patch(dpy);
    unsigned first = Frames();
    double cpu = ProcessCpu();
    QElapsedTimer t;
    t.start();
    for (int i = 0; t.elapsed() < 3000; ++i) {
        patch.Paint(i % 2 ? 0x0000ff : 0xffff00);
        RunLoop(33);
    }
    unsigned frames = Frames() - first;
    double spent = ProcessCpu() - cpu;
    if (frames)
        std::printf("stream: %u frames in 3 s of changes at 30 Hz, %.3f ms client CPU per frame taken in\n", frames,
                    spent * 1e3 / frames);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    if (!display::Open()) {
        std::fprintf(stderr, "orbisk_capture_bench: no X display; run it under scripts/with-xvfb [--wayland]\n");
        return 1;
    }
    qtsetup::BeforeApplication();
    QApplication qapp(argc, argv);
    bool wayland = std::getenv("WAYLAND_DISPLAY") != nullptr;
    std::string profile = std::filesystem::temp_directory_path() / ("orbisk-bench-" + std::to_string(getpid()) + ".ini");
    if (wayland) {
        std::string why;
        screencast::Start(profile, [&why](const std::string& w) { why = w; });
        QElapsedTimer t;
        t.start();
        while (Frames() == 0 && why.empty() && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (Frames() == 0) {
            std::fprintf(stderr, "orbisk_capture_bench: no screen cast: %s\n", why.empty() ? "no frame" : why.c_str());
            return 1;
        }
    }
    std::printf("path: %s\n", wayland ? "screen-cast stream (Wayland)" : "X root window");
    for (auto [w, h] : {std::pair{640, 480}, std::pair{1280, 960}}) {
        std::string name = "Copy/" + std::to_string(w) + "x" + std::to_string(h) + "/x" + std::to_string(kFactor);
        benchmark::RegisterBenchmark(name.c_str(), Copy, w, h)
            ->UseRealTime()
            ->MeasureProcessCPUTime()
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    }
    benchmark::RunSpecifiedBenchmarks();
    if (wayland) {
        Display* dpy = XOpenDisplay(nullptr);
        if (dpy) {
            MeasureStream(dpy);
            MeasureLatency(dpy);
            XCloseDisplay(dpy);
        }
    }
    benchmark::Shutdown();
    screensource::Reset();
    display::Shutdown();
    std::filesystem::remove(profile);
    return 0;
}
