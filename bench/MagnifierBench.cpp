// What one frame of the magnifier window costs, against the floor: the same pixels read from
// the screen into shared memory and put to a plain window, unscaled, with nothing else done.
// Everything runs in one process on one display, so the ratios compare like with like.
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "imaging/CaptureGeometry.h"
#include "magnifier/MagnifierDlg.h"
#include "platform/WinApp.h"
#include "platform/qt/QtSetup.h"
#include "platform/qt/WindowImpl.h"
#include "platform/qt/Widgets.h"
#include "platform/seam/Display.h"

// Last: Xlib's macros would break the headers above.
#include "platform/x11/PixelBuffer.h"
#include "platform/x11/XConnection.h"

namespace {

using Clock = std::chrono::steady_clock;

// Exposes the steps the drag and the timer run, which the window keeps protected.
class BenchDlg : public CMagnifierDlg {
public:
    using CMagnifierDlg::CaptureScreen;
    using CMagnifierDlg::EraseFrame;
};

BenchDlg* g_dlg = nullptr;
Display* g_probe = nullptr;  // our own connection: the floor, the pointer, window geometry

// CPU seconds the X server has used so far, summed over its threads; the server does the
// copying in every case here, so its share belongs in the cost of a frame.
class ServerClock {
public:
    ServerClock() {
        const char* display = std::getenv("DISPLAY");
        const char* colon = display ? std::strchr(display, ':') : nullptr;
        if (!colon) return;
        std::string number = std::to_string(std::atoi(colon + 1));
        std::ifstream lock("/tmp/.X" + number + "-lock");
        if (lock >> pid_) return;
        pid_ = FindByArgument(":" + number);
    }
    bool Known() const { return pid_ > 0; }
    double Seconds() const {
        double total = 0;
        std::string dir = "/proc/" + std::to_string(pid_) + "/task";
        DIR* tasks = opendir(dir.c_str());
        if (!tasks) return 0;
        while (dirent* e = readdir(tasks)) {
            if (e->d_name[0] == '.') continue;
            std::ifstream stat(dir + "/" + e->d_name + "/schedstat");
            unsigned long long ns = 0;
            if (stat >> ns) total += static_cast<double>(ns) * 1e-9;
        }
        closedir(tasks);
        return total;
    }

private:
    // A server started with -displayfd may leave no lock file: look for the process that was
    // given the display's name on its command line.
    static long FindByArgument(const std::string& name) {
        DIR* proc = opendir("/proc");
        if (!proc) return 0;
        long found = 0;
        while (dirent* e = readdir(proc)) {
            long pid = std::atol(e->d_name);
            if (pid <= 0) continue;
            std::ifstream file("/proc/" + std::string(e->d_name) + "/cmdline");
            std::string arg0, arg;
            if (!std::getline(file, arg0, '\0')) continue;
            std::string exe = arg0.substr(arg0.find_last_of('/') + 1);
            if (exe != "Xvfb" && exe != "Xorg" && exe != "X") continue;
            while (!found && std::getline(file, arg, '\0'))
                if (arg == name) found = pid;
            if (found) break;
        }
        closedir(proc);
        return found;
    }

    long pid_ = 0;
};

const ServerClock& Server() {
    static const ServerClock clock;
    return clock;
}

// The server's CPU per frame, as a counter beside the client's own CPU time.
class ServerMeter {
public:
    explicit ServerMeter(benchmark::State& state) : state_(state), start_(Server().Seconds()) {}
    ~ServerMeter() {
        if (Server().Known() && !state_.error_occurred())
            state_.counters["server_cpu"] =
                benchmark::Counter(Server().Seconds() - start_, benchmark::Counter::kAvgIterations);
    }
    ServerMeter(const ServerMeter&) = delete;
    ServerMeter& operator=(const ServerMeter&) = delete;

private:
    benchmark::State& state_;
    double start_;
};

bool Settle(const std::function<bool()>& done, int timeoutMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        XSync(g_probe, False);
        QThread::msleep(2);
    }
    return true;
}

// The focus for a w x h client: the capture is the screen's bottom-right corner, away from the
// window, which sits top-left, as a magnifier sits beside what it shows. At full width the two
// must overlap.
CPoint Focus(int w, int h) { return {xconn::ScreenWidth() - w / 2, xconn::ScreenHeight() - h / 2}; }

void WarpPointer(CPoint to) {
    XWarpPointer(g_probe, None, DefaultRootWindow(g_probe), 0, 0, 0, 0, to.x, to.y);
    XSync(g_probe, False);
}

Window ClientWindow() { return static_cast<Window>(g_dlg->m_hWnd->client->winId()); }

// The client area as the server has it: size and position on the root.
CRect ServerClientRect() {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(g_probe, ClientWindow(), &a) || a.map_state != IsViewable) return {};
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(g_probe, ClientWindow(), DefaultRootWindow(g_probe), 0, 0, &x, &y, &child);
    return {x, y, x + a.width, y + a.height};
}

// Sizes the window so that the client area is exactly w x h and has seen its WM_SIZE, and
// moves it to the top-left corner, frame and all as far as the client area stays on the screen.
bool FitClient(int w, int h) {
    WindowImpl* impl = g_dlg->m_hWnd;
    QWidget* top = impl->top;
    auto sized = [&] {
        CRect c;
        g_dlg->GetClientRect(&c);
        CRect s = ServerClientRect();
        return c.Width() == w && c.Height() == h && impl->reportedWidth == w && impl->reportedHeight == h &&
               s.Width() == w && s.Height() == h;
    };
    auto want = [&] {
        CRect s = ServerClientRect();
        QRect frame = top->frameGeometry();
        int x = std::clamp(s.left - frame.left(), 0, xconn::ScreenWidth() - w);
        int y = std::clamp(s.top - frame.top(), 0, xconn::ScreenHeight() - h);
        return CRect{x, y, x + w, y + h};
    };
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (sized() && ServerClientRect() == want()) return true;
        if (!sized()) {
            CRect c;
            g_dlg->GetClientRect(&c);
            top->resize(top->width() + w - c.Width(), top->height() + h - c.Height());
            Settle(sized, 2000);
        }
        CRect s = ServerClientRect(), to = want();
        if (s != to) {
            top->move(top->pos() + QPoint(to.left - s.left, to.top - s.top));
            Settle([&] { return ServerClientRect() == to; }, 2000);
        }
    }
    return sized() && ServerClientRect() == want();
}

bool SetFactor(int factor) {
    g_dlg->WindowProc(WM_HSCROLL, MAKELPARAM(SB_THUMBPOSITION, static_cast<UINT>(factor)), 0);
    char title[64];
    g_dlg->GetWindowText(title, sizeof title);
    std::string suffix = " - x" + std::to_string(factor);
    return g_dlg->GetScrollPos(SB_HORZ) == factor && std::string(title).ends_with(suffix);
}

// Sizes the window, sets the factor and lets the paints they cause finish before timing.
bool Prepare(benchmark::State& state, int w, int h, int factor) {
    if (!FitClient(w, h)) {
        state.SkipWithError("the client area could not be sized and placed on the screen");
        return false;
    }
    if (!SetFactor(factor)) {
        state.SkipWithError("the factor did not take");
        return false;
    }
    // The focus moves to the pointer, so that every case captures the same area.
    WarpPointer(Focus(w, h));
    g_dlg->CaptureScreen(true);
    g_dlg->EraseFrame();
    // The paints and the timer ticks the changes brought run now, not inside the timing.
    QElapsedTimer pumped;
    pumped.start();
    Settle([&] { return pumped.elapsed() > 100; });
    XSync(xconn::Dpy(), False);
    return true;
}

// A plain window of our own connection, with a shared-memory image of its size.
class FloorWindow {
public:
    FloorWindow(CPoint at, int w, int h) : w_(w), h_(h) {
        Display* dpy = g_probe;
        XSetWindowAttributes a{};
        a.override_redirect = True;  // exactly where and how large we say, above everything
        a.background_pixmap = None;
        a.event_mask = VisibilityChangeMask;
        win_ = XCreateWindow(dpy, DefaultRootWindow(dpy), at.x, at.y, static_cast<unsigned>(w),
                             static_cast<unsigned>(h), 0, CopyFromParent, InputOutput, CopyFromParent,
                             CWOverrideRedirect | CWBackPixmap | CWEventMask, &a);
        gc_ = XCreateGC(dpy, win_, 0, nullptr);
        image_ = XShmCreateImage(dpy, DefaultVisual(dpy, DefaultScreen(dpy)), DefaultDepth(dpy, DefaultScreen(dpy)),
                                 ZPixmap, nullptr, &segment_, static_cast<unsigned>(w), static_cast<unsigned>(h));
        if (image_) {
            segment_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * h, IPC_CREAT | 0600);
            segment_.shmaddr = image_->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
            segment_.readOnly = False;
            attached_ = segment_.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(dpy, &segment_);
            XSync(dpy, False);
            shmctl(segment_.shmid, IPC_RMID, nullptr);
        }
        XMapRaised(dpy, win_);
        visible_ = WaitUnobscured();
    }
    ~FloorWindow() {
        Display* dpy = g_probe;
        if (attached_) XShmDetach(dpy, &segment_);
        XSync(dpy, False);
        if (segment_.shmaddr && segment_.shmaddr != reinterpret_cast<char*>(-1)) shmdt(segment_.shmaddr);
        if (image_) {
            image_->data = nullptr;
            XDestroyImage(image_);
        }
        XFreeGC(dpy, gc_);
        XDestroyWindow(dpy, win_);
        XSync(dpy, False);
    }
    FloorWindow(const FloorWindow&) = delete;
    FloorWindow& operator=(const FloorWindow&) = delete;

    bool Ready() const { return attached_ && visible_; }

    void Transfer(const geometry::Rect& source) {
        XShmGetImage(g_probe, DefaultRootWindow(g_probe), image_, source.left, source.top, AllPlanes);
        XShmPutImage(g_probe, win_, gc_, image_, 0, 0, 0, 0, static_cast<unsigned>(w_), static_cast<unsigned>(h_), False);
        XSync(g_probe, False);
    }

private:
    bool WaitUnobscured() {
        auto end = Clock::now() + std::chrono::seconds(5);
        int state = -1;
        while (Clock::now() < end) {
            while (XPending(g_probe)) {
                XEvent e;
                XNextEvent(g_probe, &e);
                if (e.type == VisibilityNotify && e.xvisibility.window == win_) state = e.xvisibility.state;
            }
            if (state == VisibilityUnobscured) return true;
            QThread::msleep(2);
        }
        return false;
    }

    int w_, h_;
    Window win_ = 0;
    GC gc_ = nullptr;
    XImage* image_ = nullptr;
    XShmSegmentInfo segment_{};
    bool attached_ = false;
    bool visible_ = false;
};

// Over the magnifier's client area, which puts the floor's pixels exactly where the
// magnifier puts its own.
void Floor(benchmark::State& state, int w, int h) {
    if (!FitClient(w, h)) {
        state.SkipWithError("the client area could not be sized and placed on the screen");
        return;
    }
    CRect client = ServerClientRect();
    FloorWindow floor({client.left, client.top}, w, h);
    if (!floor.Ready()) {
        state.SkipWithError("no shared memory, or the floor's window is not fully visible");
        return;
    }
    CPoint focus = Focus(w, h);
    WarpPointer(focus);
    geometry::Rect source =
        geometry::CaptureRect({focus.x, focus.y}, w, h, xconn::ScreenWidth(), xconn::ScreenHeight());
    ServerMeter meter(state);
    for (auto _ : state) floor.Transfer(source);
}

void Refresh(benchmark::State& state, int w, int h, int factor) {
    if (!Prepare(state, w, h, factor)) return;
    ServerMeter meter(state);
    for (auto _ : state) {
        g_dlg->Refresh();
        display::Settle();  // as the end of a handler does
    }
}

// One pointer move of a drag: the frame shown since the last move goes, the area under the
// pointer is captured and framed, and the zoom painted. The frame is up between moves.
void DragStep(benchmark::State& state, int w, int h, int factor) {
    if (!Prepare(state, w, h, factor)) return;
    g_dlg->CaptureScreen(true);
    {
        ServerMeter meter(state);
        for (auto _ : state) {
            g_dlg->EraseFrame();
            g_dlg->CaptureScreen(true);
            g_dlg->PaintZoom();
            display::Settle();
        }
    }
    g_dlg->EraseFrame();
    display::Settle();
}

// One tick of following the pointer: capture at the pointer, frame shown and taken away again.
void FollowTick(benchmark::State& state, int w, int h, int factor) {
    if (!Prepare(state, w, h, factor)) return;
    ServerMeter meter(state);
    for (auto _ : state) {
        g_dlg->CaptureScreen(true);
        g_dlg->EraseFrame();
        g_dlg->PaintZoom();
        display::Settle();
    }
}

struct Case {
    std::string kind;
    std::string size;
    int factor;  // 0 for the floor
};

std::map<std::string, Case> g_cases;  // by benchmark name
std::vector<std::string> g_order;

constexpr int kRepetitions = 5;

template <typename... Args>
void Add(const std::string& kind, int w, int h, int factor, void (*fn)(benchmark::State&, Args...), Args... args) {
    std::string size = std::to_string(w) + "x" + std::to_string(h);
    std::string name = kind + "/" + size + (factor ? "/x" + std::to_string(factor) : "");
    benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(name.c_str(), fn, args...);
    // The server does much of the work: wall time is what counts, and the client's CPU is
    // that of the whole process. The median of a few runs keeps other load on the machine out.
    b->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
    b->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
    g_cases[name] = {kind, size, factor};
    g_order.push_back(name);
}

void RegisterAll() {
    const std::pair<int, int> sizes[] = {{640, 480}, {1280, 960}};
    const int factors[] = {1, 4, 16};
    constexpr int kDragFactor = 4;
    // Each size in turn, the floor first, so that the window is resized once per size.
    for (auto [w, h] : sizes) {
        Add("Floor", w, h, 0, Floor, w, h);
        for (int m : factors) Add("Refresh", w, h, m, Refresh, w, h, m);
        Add("DragStep", w, h, kDragFactor, DragStep, w, h, kDragFactor);
        Add("FollowTick", w, h, kDragFactor, FollowTick, w, h, kDragFactor);
    }
}

// The usual table, then one line per case with its medians set against the floor of its size.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median" && !r.error_occurred)
                medians_[r.run_name.function_name] = r;
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::map<std::string, double> floors;  // wall ms by size
        for (const auto& [name, run] : medians_)
            if (g_cases[name].kind == "Floor") floors[g_cases[name].size] = run.GetAdjustedRealTime();
        std::ostream& out = GetOutputStream();
        char line[160];
        std::snprintf(line, sizeof line, "\n%-32s %8s %11s %11s %11s\n",
                      ("Per frame, ms, median of " + std::to_string(kRepetitions)).c_str(), "wall", "client CPU",
                      "server CPU", "wall/floor");
        out << line;
        for (const std::string& name : g_order) {
            auto it = medians_.find(name);
            if (it == medians_.end()) continue;
            const Run& run = it->second;
            const Case& c = g_cases[name];
            std::string label = c.kind + " " + c.size + (c.factor ? " x" + std::to_string(c.factor) : "");
            auto server = run.counters.find("server_cpu");
            auto floor = floors.find(c.size);
            std::snprintf(line, sizeof line, "  %-30s %8.3f %11.3f %11s %11s\n", label.c_str(), run.GetAdjustedRealTime(),
                          run.GetAdjustedCPUTime(),
                          server == run.counters.end() ? "-" : Format(server->second.value * 1e3).c_str(),
                          floor == floors.end() ? "-" : Format(run.GetAdjustedRealTime() / floor->second).c_str());
            out << line;
        }
    }

private:
    static std::string Format(double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", v);
        return text;
    }

    std::map<std::string, Run> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    // The cases take turns, so that a slow spell of the machine, or the scheduler putting the
    // server on a far core for a while, weighs on the floor and on the rest alike.
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (std::none_of(args.begin(), args.end(), [](const char* a) {
            return std::strncmp(a, "--benchmark_enable_random_interleaving", 38) == 0;
        }))
        args.insert(args.begin() + 1, interleave);
    args.push_back(nullptr);
    argc = static_cast<int>(args.size()) - 1;
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    if (!xconn::Open() || !(g_probe = XOpenDisplay(nullptr))) {
        std::fprintf(stderr, "orbisk_bench: cannot open the X display; run it under scripts/with-xvfb\n");
        return 1;
    }
    if (!Server().Known()) std::fprintf(stderr, "orbisk_bench: X server process not found; no server_cpu\n");
    qtsetup::BeforeApplication();
    QApplication qapp(argc, argv);
    CWinApp app;  // no registry key: the defaults are read and nothing is written
    app.SetModulePath(argv[0]);

    RegisterAll();
    SummaryReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                   : benchmark::ConsoleReporter::OO_Tabular);
    BenchDlg dlg;
    g_dlg = &dlg;
    app.m_pMainWnd = &dlg;
    // The window runs as the program runs it, modally; the benchmarks run from inside its loop
    // once it is on the screen.
    QTimer::singleShot(0, [&] {
        if (!Settle([] { return !ServerClientRect().IsRectEmpty(); }))
            std::fprintf(stderr, "orbisk_bench: the magnifier window did not appear\n");
        else
            benchmark::RunSpecifiedBenchmarks(&reporter);
        dlg.EndDialog(IDOK);
    });
    INT_PTR result = dlg.DoModal();
    app.m_pMainWnd = nullptr;
    g_dlg = nullptr;
    benchmark::Shutdown();
    pixelpool::Drain();
    XCloseDisplay(g_probe);
    return result == IDOK ? 0 : 1;
}
