// The layer's own X connection: an X error is traced and carried on, a RandR change of the
// screen size reaches the screen metrics, and a look at the events finds what another client
// caused before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/Gdi.h"
#include "platform/seam/Display.h"

// Last: Xlib's macros would break the headers above.
#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

#include "platform/x11/Compositor.h"
#include "platform/x11/DamageTracker.h"
#include "platform/x11/NativeImage.h"
#include "platform/x11/RootReads.h"
#include "platform/x11/SharedReads.h"
#include "platform/x11/XConnection.h"
#include "platform/x11/XOwners.h"

namespace {

namespace fs = std::filesystem;

// The core protocol's FreePixmap; Xproto.h would bring a BOOL of its own.
constexpr int kFreePixmapRequest = 54;

// Polls until true or the deadline; the only way these tests wait.
bool WaitUntil(const auto& condition, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Another client shrinks the screen as a display settings tool does: the output off, the new
// size, and on leaving the old size with the output back on.
class ScreenShrink {
public:
    ScreenShrink(int width, int height) : m_dpy(XOpenDisplay(nullptr)) {
        if (!m_dpy) return;
        Window root = DefaultRootWindow(m_dpy);
        m_oldWidth = DisplayWidth(m_dpy, DefaultScreen(m_dpy));
        m_oldHeight = DisplayHeight(m_dpy, DefaultScreen(m_dpy));
        m_resources = XRRGetScreenResources(m_dpy, root);
        if (!m_resources || m_resources->ncrtc < 1) return;
        m_crtc = XRRGetCrtcInfo(m_dpy, m_resources, m_resources->crtcs[0]);
        if (!m_crtc) return;
        XRRSetCrtcConfig(m_dpy, m_resources, m_resources->crtcs[0], CurrentTime, 0, 0, None, RR_Rotate_0, nullptr, 0);
        XRRSetScreenSize(m_dpy, root, width, height, width / 4, height / 4);
        XSync(m_dpy, False);
        m_done = DisplayWidthOfServer() == width;
    }
    ~ScreenShrink() {
        if (!m_dpy) return;
        if (m_crtc) {
            XRRSetScreenSize(m_dpy, DefaultRootWindow(m_dpy), m_oldWidth, m_oldHeight, m_oldWidth / 4, m_oldHeight / 4);
            XRRSetCrtcConfig(m_dpy, m_resources, m_resources->crtcs[0], CurrentTime, m_crtc->x, m_crtc->y,
                             m_crtc->mode, m_crtc->rotation, m_crtc->outputs, m_crtc->noutput);
            XSync(m_dpy, False);
            XRRFreeCrtcInfo(m_crtc);
        }
        if (m_resources) XRRFreeScreenResources(m_resources);
        XCloseDisplay(m_dpy);
    }
    ScreenShrink(const ScreenShrink&) = delete;
    ScreenShrink& operator=(const ScreenShrink&) = delete;

    bool Done() const { return m_done; }

private:
    int DisplayWidthOfServer() const {
        XWindowAttributes a{};
        XGetWindowAttributes(m_dpy, DefaultRootWindow(m_dpy), &a);
        return a.width;
    }

    Display* m_dpy;
    XRRScreenResources* m_resources = nullptr;
    XRRCrtcInfo* m_crtc = nullptr;
    int m_oldWidth = 0;
    int m_oldHeight = 0;
    bool m_done = false;
};

class XConnectionTest : public ::testing::Test {
protected:
    // The trace file is named before the layer first writes to it, which fixes it for the process.
    static void SetUpTestSuite() {
        trace_ = fs::temp_directory_path() / ("orbisk-xconn-trace-" + std::to_string(getpid()));
        fs::remove(trace_);
        setenv("ORBISK_TRACE", trace_.c_str(), 1);
        ASSERT_TRUE(xconn::Open());
    }
    static void TearDownTestSuite() { fs::remove(trace_); }

    static fs::path trace_;
};

fs::path XConnectionTest::trace_;

TEST_F(XConnectionTest, AnXErrorIsTracedWithRequestErrorAndResourceAndTheConnectionCarriesOn) {
    Display* dpy = xconn::Dpy();
    unsigned long before = xconn::ErrorCount();
    XID unused = XAllocID(dpy);  // an id of ours that names nothing yet
    XFreePixmap(dpy, unused);
    XSync(dpy, False);
    EXPECT_EQ(xconn::ErrorCount(), before + 1);
    std::ostringstream line;
    line << "xerror " << kFreePixmapRequest << " 0 " << BadPixmap << " " << unused << "\n";
    EXPECT_NE(ReadText(trace_).find(line.str()), std::string::npos) << ReadText(trace_);

    // Still usable: a request that must succeed gets its answer and no new error.
    CPoint pointer;
    EXPECT_TRUE(GetCursorPos(&pointer));
    XSync(dpy, False);
    EXPECT_EQ(xconn::ErrorCount(), before + 1);
}

// A screen read or a picture put that the server refuses changes what the user sees: standard
// error says so once for each kind, naming the request and the resource. Other errors, and the
// repeats, go to the trace only.
TEST_F(XConnectionTest, ARefusedReadOrPutIsToldOnStandardErrorOncePerKind) {
    Display* dpy = xconn::Dpy();
    XID gone = XAllocID(dpy);  // names no window
    auto hex = [](unsigned long id) {
        std::ostringstream s;
        s << "0x" << std::hex << id;
        return s.str();
    };
    const std::string lines[] = {"refused GetImage (request 73.0) on resource " + hex(xconn::Root()),
                                 "refused PutImage (request 72.0) on resource " + hex(gone)};
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 2; ++i) {
        // Partly off the screen: BadMatch.
        if (XImage* image = XGetImage(dpy, xconn::Root(), -4, -4, 8, 8, AllPlanes, ZPixmap)) XDestroyImage(image);
        char* data = static_cast<char*>(std::calloc(16, 4));
        XImage* image = XCreateImage(dpy, xconn::RootVisual(), static_cast<unsigned>(xconn::RootDepth()), ZPixmap, 0,
                                     data, 4, 4, 32, 0);
        GC gc = XCreateGC(dpy, xconn::Root(), 0, nullptr);
        XPutImage(dpy, gone, gc, image, 0, 0, 0, 0, 4, 4);
        XFreeGC(dpy, gc);
        XDestroyImage(image);
        XFreePixmap(dpy, XAllocID(dpy));
        XSync(dpy, False);
    }
    std::string told = ::testing::internal::GetCapturedStderr();
    for (const std::string& line : lines) {
        std::size_t at = told.find(line);
        EXPECT_NE(at, std::string::npos) << line << " in:\n" << told;
        EXPECT_EQ(told.find(line, at + 1), std::string::npos) << "told twice: " << line;
    }
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 2) << told;
    std::ostringstream traced;
    traced << "xerror 73 0 " << BadMatch << " " << xconn::Root() << "\n";
    std::string trace = ReadText(trace_);
    std::size_t first = trace.find(traced.str());
    ASSERT_NE(first, std::string::npos) << trace;
    EXPECT_NE(trace.find(traced.str(), first + 1), std::string::npos) << "the trace keeps every one";
}

// Reads whose replies come through XCB bring their errors with the reply, where the handler
// never sees them: a refused one is told all the same, once. Off the screen: BadMatch.
TEST_F(XConnectionTest, AReadRefusedThroughXcbIsToldOnStandardErrorOnce) {
    if (!xconn::HasShm()) GTEST_SKIP() << "the shared-memory read needs MIT-SHM";
    int shm = 0, event = 0, error = 0;
    ASSERT_TRUE(XQueryExtension(xconn::Dpy(), "MIT-SHM", &shm, &event, &error));
    const std::vector<PixelRect> off{{-4, -4, 8, 8}};
    struct Case {
        const char* why;
        bool (*read)(const std::vector<PixelRect>&);
        std::string line;
        bool used;  // the layer reads this way on this screen
    };
    const Case cases[] = {
        // Only screens of 32-bit pixels in the program's order are read into shared memory so.
        {"the shared-memory read",
         [](const std::vector<PixelRect>& r) {
             std::vector<std::uint32_t*> landed;
             return sharedreads::Read(r, &landed);
         },
         "refused MIT-SHM GetImage (request " + std::to_string(shm) + ".4)", xconn::IsDirect32()},
        // The core GetImage's line may have been told already in this process: only recorded.
        {"the figure's read of the root",
         [](const std::vector<PixelRect>& r) {
             std::vector<std::vector<std::uint32_t>> out;
             return rootreads::Read(r, &out);
         },
         "", true},
    };
    for (const Case& c : cases) {
        if (!c.used) continue;
        const unsigned long before = xconn::ErrorCount();
        ::testing::internal::CaptureStderr();
        for (int i = 0; i < 2; ++i) EXPECT_FALSE(c.read(off)) << c.why;
        std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(xconn::ErrorCount(), before + 2) << c.why << ": each refusal recorded";
        if (c.line.empty()) continue;
        std::size_t at = told.find(c.line);
        EXPECT_NE(at, std::string::npos) << c.why << ": " << c.line << " in:\n" << told;
        EXPECT_EQ(told.find(c.line, at + 1), std::string::npos) << c.why << ": told twice";
    }
}

TEST_F(XConnectionTest, ScreenMetricsFollowARandRSizeChange) {
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_GT(width, 640);
    ASSERT_GT(height, 480);
    {
        ScreenShrink shrink(640, 480);
        ASSERT_TRUE(shrink.Done()) << "the server did not take the new size";
        EXPECT_TRUE(WaitUntil([] { return GetSystemMetrics(SM_CXSCREEN) == 640 && GetSystemMetrics(SM_CYSCREEN) == 480; }))
            << GetSystemMetrics(SM_CXSCREEN) << "x" << GetSystemMetrics(SM_CYSCREEN);
    }
    EXPECT_TRUE(WaitUntil([&] { return GetSystemMetrics(SM_CXSCREEN) == width && GetSystemMetrics(SM_CYSCREEN) == height; }))
        << "back to " << width << "x" << height;
}

// A pointer's reply brings in every event sent before it, and until the handler ends or more is
// sent, looks trust it and leave the socket alone. Past either, what another client caused
// since must be found.
TEST_F(XConnectionTest, ALookAtTheEventsFindsWhatAnotherClientCausedBeforeIt) {
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    Atom name = XInternAtom(other, "ORBISK_TEST_MARK", False);
    XSelectInput(xconn::Dpy(), xconn::Root(), PropertyChangeMask);
    XSync(xconn::Dpy(), False);
    // Another client changes a property of the root, and the server has sent us the event.
    auto change = [&] {
        long value = 1;
        XChangeProperty(other, DefaultRootWindow(other), name, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&value), 1);
        XSync(other, False);
    };
    struct Case {
        const char* why;
        bool changeFirst;  // before the pointer's reply, which then brings it in
        bool endHandler;   // the handler ends after the change
        bool sendAfter;    // the layer sends a request after the change
    };
    const Case cases[] = {
        {"changed before the pointer's reply", true, false, false},
        {"changed after the reply, in a handler that ended", false, true, false},
        {"changed after the reply, with a request sent since", false, false, true},
    };
    for (const Case& c : cases) {
        XEvent e;
        while (XCheckTypedEvent(xconn::Dpy(), PropertyNotify, &e)) {
        }
        CPoint pointer;
        if (c.changeFirst) change();
        GetCursorPos(&pointer);
        if (!c.changeFirst) change();
        if (c.endHandler) display::Settle();
        if (c.sendAfter) XNoOp(xconn::Dpy());
        EXPECT_TRUE(xconn::NextEvent(PropertyNotify, &e)) << c.why;
        display::Settle();
    }
    XSelectInput(xconn::Dpy(), xconn::Root(), NoEventMask);
    XDeleteProperty(other, DefaultRootWindow(other), name);
    XCloseDisplay(other);
}

// A window of depth 32 on a root of another depth, mapped by another client, as a terminal with
// a translucent background is: the server composites it onto the root itself.
class ArgbWindow {
public:
    explicit ArgbWindow(const PixelRect& area) : m_dpy(XOpenDisplay(nullptr)) {
        XVisualInfo info{};
        if (!m_dpy || !XMatchVisualInfo(m_dpy, DefaultScreen(m_dpy), 32, TrueColor, &info)) return;
        Window root = DefaultRootWindow(m_dpy);
        m_colormap = XCreateColormap(m_dpy, root, info.visual, AllocNone);
        XSetWindowAttributes a{};
        a.colormap = m_colormap;
        a.border_pixel = 0;
        a.background_pixel = 0xFF000000u;
        a.override_redirect = True;
        m_window = XCreateWindow(m_dpy, root, area.x, area.y, static_cast<unsigned>(area.width),
                                 static_cast<unsigned>(area.height), 0, 32, InputOutput, info.visual,
                                 CWColormap | CWBorderPixel | CWBackPixel | CWOverrideRedirect, &a);
        XMapWindow(m_dpy, m_window);
        XSync(m_dpy, False);
    }
    ~ArgbWindow() {
        if (!m_dpy) return;
        if (m_window) XDestroyWindow(m_dpy, m_window);
        if (m_colormap) XFreeColormap(m_dpy, m_colormap);
        XCloseDisplay(m_dpy);
    }
    ArgbWindow(const ArgbWindow&) = delete;
    ArgbWindow& operator=(const ArgbWindow&) = delete;

    Window Id() const { return m_window; }

private:
    Display* m_dpy;
    Colormap m_colormap = 0;
    Window m_window = 0;
};

bool Near(std::uint32_t a, std::uint32_t b) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 8) return false;
    return true;
}

// Drawing in such a window that the server has not composited yet is composited by the next
// read of the root, whose damage the program follows. Each read must still get the window's
// pixels, and the connection must stay in step for what comes after.
TEST_F(XConnectionTest, ARootReadRightAfterDrawingInAnArgbWindowGetsItsPixelsAndKeepsTheConnectionInStep) {
    if (!damage::Start()) GTEST_SKIP() << "the server has no DAMAGE";
    if (xconn::RootDepth() == 32) GTEST_SKIP() << "a root of depth 32 composites nothing itself";
    if (compositor::Running()) GTEST_SKIP() << "a compositing manager paints the window, later";
    const PixelRect area{100, 120, 64, 48};
    ArgbWindow window(area);
    ASSERT_NE(window.Id(), 0u) << "no depth-32 visual";
    Display* dpy = xconn::Dpy();
    xown::Gc gc(XCreateGC(dpy, window.Id(), 0, nullptr));
    struct Case {
        const char* why;
        bool (*read)(const PixelRect&, std::vector<std::uint32_t>*);
    };
    const Case cases[] = {
        {"the figure's read, through XCB",
         [](const PixelRect& r, std::vector<std::uint32_t>* out) {
             std::vector<std::vector<std::uint32_t>> reads;
             if (!rootreads::Read({r}, &reads)) return false;
             *out = reads[0];
             return true;
         }},
        {"the read of a screen of another format, through Xlib",
         [](const PixelRect& r, std::vector<std::uint32_t>* out) {
             out->assign(static_cast<std::size_t>(r.width) * r.height, 0);
             return nativeimage::ReadRoot(r.x, r.y, r.width, r.height, out->data(), r.width);
         }},
    };
    // Opaque colours whose pixels start, at each depth served, with a byte that is neither an
    // error's (0) nor a reply's (1): pixels a bad read leaves over then pass for an event, and
    // the test fails rather than waits.
    std::uint32_t colour = 0x3080C0;
    for (const Case& c : cases) {
        colour ^= 0x402010;
        // A new period, the drawing and the read go out together: the server handles them in
        // one go, before it composites on its own.
        damage::Restart();
        XSetForeground(dpy, gc.get(), 0xFF000000u | colour);
        XFillRectangle(dpy, window.Id(), gc.get(), 0, 0, static_cast<unsigned>(area.width),
                       static_cast<unsigned>(area.height));
        std::vector<std::uint32_t> pixels;
        ASSERT_TRUE(c.read(area, &pixels)) << c.why;
        std::size_t wrong = static_cast<std::size_t>(
            std::count_if(pixels.begin(), pixels.end(), [&](std::uint32_t p) { return !Near(p, colour); }));
        EXPECT_EQ(wrong, 0u) << c.why << ": of " << pixels.size() << ", the first " << std::hex << pixels[0];
        XSync(dpy, False);
        EXPECT_FALSE(damage::Taken(area).empty()) << c.why << ": the compositing's damage, read as events";
        std::vector<std::uint32_t> again;
        EXPECT_TRUE(c.read(area, &again) && again == pixels) << c.why << ": a later read, as the first";
    }
    gc.reset();
    XSync(dpy, False);
    damage::Stop();
}

}  // namespace
