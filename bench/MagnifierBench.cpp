// What one frame of the magnifier window costs, against the floor: the same pixels read from
// the screen into shared memory and put to a plain window, unscaled, with nothing else done;
// or the part shown, enlarged, then also with the pointer moved before each transfer as the
// frames move it, and also on a 20 ms timer as the running program ticks.
// Everything runs in one process on one display, so the ratios compare like with like.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "imaging/CaptureGeometry.h"
#include "bench/BenchSummary.h"
#include "bench/ServerClock.h"
#include "magnifier/MagnifierDlg.h"
#include "platform/WinApp.h"
#include "res/resource.h"
#include "platform/qt/MenuImpl.h"
#include "platform/qt/QtSetup.h"
#include "platform/qt/WindowImpl.h"
#include "platform/qt/Widgets.h"
#include "platform/seam/Display.h"

// Last: Xlib's macros would break the headers above.
#include "platform/x11/PixelBuffer.h"
#include "platform/x11/XConnection.h"
#include "bench/FloorWindow.h"
#include "bench/LiveContent.h"
#include "bench/ServerResources.h"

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

// The focus for a w x h client: the capture is near the screen's bottom-right corner, away from
// the window, which sits top-left, as a magnifier sits beside what it shows; far enough from
// the edges that a moving pointer moves the capture too. On a screen too small the two overlap.
constexpr int kMargin = 16;
CPoint Focus(int w, int h) {
    return {xconn::ScreenWidth() - w / 2 - kMargin, xconn::ScreenHeight() - h / 2 - kMargin};
}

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

// Where FitClient puts the window: top-left, or at the right edge, clear of the live content.
bool g_atRightEdge = false;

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
        if (g_atRightEdge) x = xconn::ScreenWidth() - w;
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

// The pointer's path while it moves: a small circuit around the focus, a few pixels a step, as
// a hand moves it slowly; most of each capture overlaps the one before. Along a column it
// goes up and down only, as down a page.
CPoint Wiggle(CPoint focus, long step, bool column = false) {
    static const CPoint path[] = {{0, 0}, {3, 1}, {6, 2}, {6, 5}, {4, 7}, {1, 6}, {-2, 4}, {-1, 2}};
    const CPoint& d = path[step % 8];
    return {focus.x + (column ? 0 : d.x), focus.y + d.y};
}

// The capture a frame takes with the pointer at `at`.
geometry::Rect CaptureAt(CPoint at, int w, int h) {
    return geometry::CaptureRect({at.x, at.y}, w, h, xconn::ScreenWidth(), xconn::ScreenHeight());
}

// A floor over the magnifier's client area, which puts the floor's pixels exactly where the
// magnifier puts its own; null, and the case skipped, when it cannot be had.
std::unique_ptr<FloorWindow> MakeFloor(benchmark::State& state, int w, int h, int factor) {
    if (!FitClient(w, h)) {
        state.SkipWithError("the client area could not be sized and placed on the screen");
        return nullptr;
    }
    CRect client = ServerClientRect();
    auto floor = std::make_unique<FloorWindow>(g_probe, client.left, client.top, w, h, factor);
    if (!floor->Ready()) {
        state.SkipWithError("no shared memory, or the floor's window is not fully visible");
        return nullptr;
    }
    // One transfer before the timing, as Prepare paints the magnifier once: a new shared
    // segment's first use faults in every page on both sides, which no later frame pays.
    WarpPointer(Focus(w, h));
    geometry::Rect source = CaptureAt(Focus(w, h), w, h);
    if (factor)
        floor->TransferShown(source);
    else
        floor->Transfer(source);
    return floor;
}

// Factor 0: the whole area unscaled; otherwise the part shown. The pointer stays put.
void Floor(benchmark::State& state, int w, int h, int factor) {
    std::unique_ptr<FloorWindow> floor = MakeFloor(state, w, h, factor);
    if (!floor) return;
    geometry::Rect source = CaptureAt(Focus(w, h), w, h);
    ServerMeter meter(state);
    for (auto _ : state) {
        if (factor)
            floor->TransferShown(source);
        else
            floor->Transfer(source);
    }
}

// The part shown, with the hand the frames carry: the pointer moved along their path before
// each transfer, and the part read where the pointer now is, as a frame reads it.
void HandFloor(benchmark::State& state, int w, int h, int factor) {
    std::unique_ptr<FloorWindow> floor = MakeFloor(state, w, h, factor);
    if (!floor) return;
    CPoint focus = Focus(w, h);
    long step = 0;
    ServerMeter meter(state);
    for (auto _ : state) {
        CPoint at = Wiggle(focus, ++step);
        WarpPointer(at);
        floor->TransferShown(CaptureAt(at, w, h));
    }
}

// The stored focus, the screen still: with nothing changed the copy, stretch and put are
// left out, so this is what a refresh costs when nothing is new.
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
    CPoint focus = Focus(w, h);
    g_dlg->CaptureScreen(true);
    long step = 0;
    {
        ServerMeter meter(state);
        for (auto _ : state) {
            WarpPointer(Wiggle(focus, ++step));
            g_dlg->EraseFrame();
            g_dlg->CaptureScreen(true);
            g_dlg->PaintZoom();
            display::Settle();
        }
    }
    g_dlg->EraseFrame();
    display::Settle();
}

// One tick of following a moving pointer, called directly: capture at the pointer, frame
// shown and taken away again, paint.
void FollowTick(benchmark::State& state, int w, int h, int factor, bool column) {
    if (!Prepare(state, w, h, factor)) return;
    CPoint focus = Focus(w, h);
    long step = 0;
    ServerMeter meter(state);
    for (auto _ : state) {
        WarpPointer(Wiggle(focus, ++step, column));
        g_dlg->CaptureScreen(true);
        g_dlg->EraseFrame();
        g_dlg->PaintZoom();
        display::Settle();
    }
}

// Resident memory of a process in kB, from /proc.
long ResidentKb(long pid) {
    std::ifstream status("/proc/" + (pid ? std::to_string(pid) : std::string("self")) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// What the server holds for the magnifier's two connections: the layer's own, and the
// toolkit's, which owns the window. Their pending requests are seen through first.
struct ConnectionResources {
    ServerResources layer, toolkit;
};

ConnectionResources ReadResources() {
    XSync(xconn::Dpy(), False);
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (Display* toolkit = x11 ? x11->display() : nullptr) XSync(toolkit, False);
    // An id from the layer's range names its client; none is made with it.
    return {ServerResources(g_probe, XAllocID(xconn::Dpy())), ServerResources(g_probe, ClientWindow())};
}

// The growth of the resource counts as counters: the total, and each type that grew, by
// connection ("xres_grew_layer_PIXMAP"). No counter "xres_read" when XRes could not be read.
void CountResourceGrowth(benchmark::State& state, const ConnectionResources& before, const ConnectionResources& after) {
    struct Side {
        const char* name;
        const ServerResources &was, &now;
    };
    const Side sides[] = {{"layer", before.layer, after.layer}, {"toolkit", before.toolkit, after.toolkit}};
    for (const Side& side : sides)
        if (!side.was.Known() || !side.now.Known()) return;
    double total = 0, growth = 0, pixmapBytes = 0;
    for (const Side& side : sides) {
        total += static_cast<double>(side.now.Total());
        growth += static_cast<double>(side.now.Total() - side.was.Total());
        pixmapBytes += static_cast<double>(side.now.PixmapBytes()) - static_cast<double>(side.was.PixmapBytes());
        for (const auto& [type, more] : side.now.GrownSince(side.was))
            state.counters[std::string("xres_grew_") + side.name + "_" + type] = static_cast<double>(more);
    }
    state.counters["xres_read"] = 1;
    state.counters["xres_total"] = total;
    state.counters["xres_growth"] = growth;
    state.counters["xres_pixmap_bytes_growth"] = pixmapBytes;
}

// Many ticks in a row, the pointer moving for half of them and still for the rest, each
// half long enough for the pools to settle: what the program and the server hold must not grow.
void Soak(benchmark::State& state, int w, int h, int factor) {
    if (!Prepare(state, w, h, factor)) return;
    CPoint focus = Focus(w, h);
    long step = 0, still = 0;
    // A first round fills the pools and caches, so that what follows measures growth only.
    for (int i = 0; i < 1000; ++i) {
        WarpPointer(Wiggle(focus, ++step));
        g_dlg->CaptureScreen(true);
        g_dlg->EraseFrame();
        g_dlg->PaintZoom();
    }
    long client = ResidentKb(0), server = ResidentKb(Server().Pid());
    ConnectionResources before = ReadResources();
    for (auto _ : state) {
        if (++still % 2000 < 1000) WarpPointer(Wiggle(focus, ++step));
        g_dlg->CaptureScreen(true);
        g_dlg->EraseFrame();
        g_dlg->PaintZoom();
    }
    state.counters["client_rss_growth_kb"] = static_cast<double>(ResidentKb(0) - client);
    state.counters["server_rss_growth_kb"] = static_cast<double>(ResidentKb(Server().Pid()) - server);
    CountResourceGrowth(state, before, ReadResources());
}

QTimer* g_timer = nullptr;  // the window's own
constexpr int kTickMs = 20;  // the window's timer, which the paced floor keeps too

// Runs the event loop until `timer` has ticked and the handlers connected to it before have
// run, without polling, so the wait costs nothing of its own.
bool NextTick(QTimer* timer) {
    QEventLoop loop;
    bool ticked = false;
    QMetaObject::Connection c = QObject::connect(timer, &QTimer::timeout, &loop, [&] {
        ticked = true;
        loop.quit();
    });
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(c);
    return ticked;
}

// The check mark the window sets on its menu as the menu opens.
bool AutoUpdateOn() {
    MenuImpl* bar = g_dlg->m_hWnd->menu.get();
    if (!bar) return false;
    g_dlg->WindowProc(WM_INITMENU, reinterpret_cast<WPARAM>(&bar->handle), 0);
    // Checking the item tells its state before; it is put back as it was.
    UINT before = bar->handle.CheckMenuItem(ID_VIEW_AUTO_UPDATE, MF_BYCOMMAND | MF_CHECKED);
    bar->handle.CheckMenuItem(ID_VIEW_AUTO_UPDATE, MF_BYCOMMAND | before);
    return before == MF_CHECKED;
}

bool AutoUpdate(bool on) {
    g_timer = g_dlg->m_hWnd->timers.empty() ? nullptr : g_dlg->m_hWnd->timers.begin()->second;
    if (!g_timer) return false;
    // The menu command flips it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (AutoUpdateOn() == on) return true;
        g_dlg->WindowProc(WM_COMMAND, ID_VIEW_AUTO_UPDATE, 0);
    }
    return false;
}

// One 20 ms tick of the running program, through its event loop and timer, with auto update
// on and the pointer moved before each tick.
void Follow(benchmark::State& state, int w, int h, int factor, bool column) {
    if (!Prepare(state, w, h, factor)) return;
    if (!AutoUpdate(true)) {
        state.SkipWithError("auto update could not be switched on");
        return;
    }
    if (g_timer->interval() != kTickMs || g_timer->timerType() != Qt::PreciseTimer) {
        AutoUpdate(false);
        state.SkipWithError("the window's timer is not the paced floor's");
        return;
    }
    CPoint focus = Focus(w, h);
    long step = 0;
    bool late = false;
    {
        ServerMeter meter(state);
        for (auto _ : state) {
            WarpPointer(Wiggle(focus, ++step, column));
            late |= !NextTick(g_timer);
        }
    }
    AutoUpdate(false);
    if (late) state.SkipWithError("the timer stopped ticking");
}

// The hand floor at Follow's cadence: the transfer run by a timer like the window's on the
// same event loop, and waited for as Follow waits for the window's ticks, so that both carry
// the same wake-ups and the same loop around each tick.
void PacedFloor(benchmark::State& state, int w, int h, int factor) {
    std::unique_ptr<FloorWindow> floor = MakeFloor(state, w, h, factor);
    if (!floor) return;
    CPoint focus = Focus(w, h), at = focus;
    QTimer pace;
    pace.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pace, &QTimer::timeout, [&] { floor->TransferShown(CaptureAt(at, w, h)); });
    pace.start(kTickMs);
    long step = 0;
    bool late = false;
    {
        ServerMeter meter(state);
        for (auto _ : state) {
            at = Wiggle(focus, ++step);
            WarpPointer(at);
            late |= !NextTick(&pace);
        }
    }
    pace.stop();
    if (late) state.SkipWithError("the timer stopped ticking");
}

// A fifth of a second of the running program with the pointer and the screen still, auto
// update on (still) or off (resting, the floor of a program that waits for its timer; asking,
// the floor of a still tick: resting, and each tick asks where the pointer is, as following
// it needs). The event loop runs undisturbed: the cost per second is the cost of the ticks.
void Idle(benchmark::State& state, int w, int h, int factor, bool autoUpdate, bool ask) {
    if (!Prepare(state, w, h, factor)) return;
    if (!AutoUpdate(autoUpdate)) {
        state.SkipWithError("auto update could not be set");
        return;
    }
    // On the window's own timer, so that the asking wakes nothing more.
    QMetaObject::Connection asking;
    if (ask)
        asking = QObject::connect(g_timer, &QTimer::timeout, [] {
            CPoint at;
            GetCursorPos(&at);
        });
    NextTick(g_timer);
    {
        ServerMeter meter(state);
        for (auto _ : state) {
            QEventLoop loop;
            QTimer::singleShot(200, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }
    QObject::disconnect(asking);
    AutoUpdate(false);
}

// The live scene: a window 640 px wide at the screen's left edge whose content changes every
// 40 ms, the pointer moving beside it every 20 ms along a slow loop, the magnifier at the
// right edge. The capture covers much of what changes; the part shown, less.
constexpr int kLiveWidth = 640, kLiveHeight = 1080, kLiveEveryMs = 40;

CPoint LiveAt(long i) {
    LivePoint p = LivePath(i);
    return {p.x, p.y};
}

long MinorFaults() {
    std::ifstream stat("/proc/self/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command's closing parenthesis: state is the 3rd, minflt the 10th.
    std::istringstream rest(all.substr(all.rfind(')') + 2));
    std::string field;
    for (int i = 3; i < 10 && rest >> field; ++i) {
    }
    long faults = 0;
    rest >> faults;
    return faults;
}

// Runs `tick` paced like the window's timer (Follow's own when null) with the live content
// going on, the pointer moved before each tick; counts the minor page faults per frame.
void RunLive(benchmark::State& state, QTimer* timer) {
    LiveContent live(g_probe, kLiveWidth, kLiveHeight);
    QTimer changes;
    QObject::connect(&changes, &QTimer::timeout, [&] { live.Step(); });
    changes.start(kLiveEveryMs);
    // Past the first lap of the pools and the caches: the steady state is what counts.
    long step = 0;
    for (int i = 0; i < 50; ++i) {
        WarpPointer(LiveAt(++step));
        NextTick(timer);
    }
    bool late = false;
    long faults = MinorFaults(), frames = 0;
    {
        ServerMeter meter(state);
        for (auto _ : state) {
            WarpPointer(LiveAt(++step));
            late |= !NextTick(timer);
            ++frames;
        }
    }
    state.counters["minflt_per_frame"] = frames ? static_cast<double>(MinorFaults() - faults) / static_cast<double>(frames) : 0;
    changes.stop();
    if (late) state.SkipWithError("the timer stopped ticking");
}

void Live(benchmark::State& state, int w, int h, int factor) {
    g_atRightEdge = true;
    bool ready = Prepare(state, w, h, factor) && AutoUpdate(true);
    g_atRightEdge = false;
    if (!ready) {
        if (!state.error_occurred()) state.SkipWithError("auto update could not be switched on");
        return;
    }
    RunLive(state, g_timer);
    AutoUpdate(false);
}

// The paced floor in the live scene: the part shown read, enlarged and put on a 20 ms timer.
void LiveFloor(benchmark::State& state, int w, int h, int factor) {
    g_atRightEdge = true;
    std::unique_ptr<FloorWindow> floor = MakeFloor(state, w, h, factor);
    g_atRightEdge = false;
    if (!floor) return;
    QTimer pace;
    pace.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pace, &QTimer::timeout, [&] {
        CPoint at;
        GetCursorPos(&at);
        floor->TransferShown(CaptureAt(at, w, h));
    });
    pace.start(kTickMs);
    RunLive(state, &pace);
    pace.stop();
}

std::map<std::string, BenchCase> g_cases;  // by benchmark name
std::vector<std::string> g_order;

constexpr int kRepetitions = 5;

template <typename... Args>
void Add(const std::string& kind, int w, int h, int factor, void (*fn)(benchmark::State&, Args...), Args... args) {
    std::string size = std::to_string(w) + "x" + std::to_string(h);
    std::string name = kind + "/" + size + (factor ? "/x" + std::to_string(factor) : "");
    benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(name.c_str(), fn, args...);
    // The server does much of the work: wall time is what counts, and the client's CPU is
    // that of the whole process. The repetitions give the spread, their median the figure.
    b->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
    b->Repetitions(kRepetitions);
    g_cases[name] = {kind, size, factor};
    g_order.push_back(name);
}

void RegisterAll() {
    {
        benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark("Soak/320x240/x4", Soak, 320, 240, 4);
        b->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(100000)->Repetitions(1);
        g_cases["Soak/320x240/x4"] = {"Soak", "320x240", 4};
        g_order.push_back("Soak/320x240/x4");
    }
    const std::pair<int, int> sizes[] = {{320, 240}, {640, 480}, {1280, 960}, {1920, 1080}, {3840, 2160}};
    const int zoomFactors[] = {2, 4};
    // Each size in turn, the floors first, so that the window is resized once per size.
    for (auto [w, h] : sizes) {
        if (w > xconn::ScreenWidth() - 40 || h > xconn::ScreenHeight() - 80) {
            std::fprintf(stderr, "orbisk_bench: %dx%d left out: the screen is too small (make bench sizes it)\n", w, h);
            continue;
        }
        Add("Floor", w, h, 0, Floor, w, h, 0);
        for (int m : zoomFactors) {
            Add("ShownFloor", w, h, m, Floor, w, h, m);
            Add("HandFloor", w, h, m, HandFloor, w, h, m);
            Add("PacedFloor", w, h, m, PacedFloor, w, h, m);
            Add("DragStep", w, h, m, DragStep, w, h, m);
            Add("FollowTick", w, h, m, FollowTick, w, h, m, false);
            Add("Follow", w, h, m, Follow, w, h, m, false);
        }
        Add("FollowTickColumn", w, h, 4, FollowTick, w, h, 4, true);
        Add("FollowColumn", w, h, 4, Follow, w, h, 4, true);
        Add("Refresh", w, h, 4, Refresh, w, h, 4);
        Add("Still", w, h, 4, Idle, w, h, 4, true, false);
        Add("Resting", w, h, 4, Idle, w, h, 4, false, false);
        Add("Asking", w, h, 4, Idle, w, h, 4, false, true);
        if ((w == 640 && h == 480) || (w == 1280 && h == 960)) {
            Add("LiveFloor", w, h, 4, LiveFloor, w, h, 4);
            Add("Live", w, h, 4, Live, w, h, 4);
        }
    }
}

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
    BenchSummary reporter(g_cases, g_order, isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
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
