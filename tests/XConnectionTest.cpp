// The layer's own X connection: an X error is traced and carried on, and a RandR change of the
// screen size reaches the screen metrics.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/Gdi.h"

// Last: Xlib's macros would break the headers above.
#include <X11/extensions/Xrandr.h>

#include "platform/x11/XConnection.h"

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

}  // namespace
