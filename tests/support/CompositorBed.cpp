/*
 * Switches the compositing manager of the test display on and off, and gives tests what they need
 * to judge its effect: a published root picture, a count of overlay windows and masks of pixel
 * bits. Environment variables decide how the switching is done: by a command that flips a running
 * manager, or else by ending and starting processes. Either way start and stop wait on running(),
 * which looks at the selection's owner, and not on the command's or process's own word.
 */
#include "tests/support/CompositorBed.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace testx {
namespace {

// Unset and empty read the same, which the callers use as "not configured".
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// posix_spawn takes a path, not a name to look up.
std::string OnPath(const std::string& name) {
    std::istringstream dirs(Env("PATH"));
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (access((dir + "/" + name).c_str(), X_OK) == 0) return dir + "/" + name;
    return name;
}

// Splits at white space only; quotes have no meaning, so a path with a space in it becomes two
// words.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream words(text);
    std::vector<std::string> list;
    for (std::string word; words >> word;) list.push_back(word);
    return list;
}

}  // namespace

CompositorBed::CompositorBed() : display_(XOpenDisplay(nullptr)) {
    if (!display_) throw std::runtime_error("CompositorBed: cannot open the display");
}

CompositorBed::~CompositorBed() {
    own_.reset();
    if (pixmap_) XFreePixmap(display_, pixmap_);
    XCloseDisplay(display_);
}

std::string CompositorBed::Name() { return Env("ORBISK_TEST_COMPOSITOR"); }

bool CompositorBed::running() {
    // The selection is one for each screen: _NET_WM_CM_S0 on screen 0.
    std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display_));
    return XGetSelectionOwner(display_, XInternAtom(display_, name.c_str(), False)) != 0;
}

void CompositorBed::publishRootPattern(XSession& x) {
    Window root = DefaultRootWindow(display_);
    int w = x.screenWidth(), h = x.screenHeight(), depth = DefaultDepth(display_, DefaultScreen(display_));
    XImage* image = XCreateImage(display_, DefaultVisual(display_, DefaultScreen(display_)),
                                 static_cast<unsigned>(depth), ZPixmap, 0, nullptr, static_cast<unsigned>(w),
                                 static_cast<unsigned>(h), 32, 0);
    // Allocated with malloc because XDestroyImage releases it with free. The line length comes
    // from XCreateImage, which pads each line to 32 bits.
    image->data = static_cast<char*>(std::malloc(static_cast<std::size_t>(image->bytes_per_line) * h));
    for (int y = 0; y < h; ++y)
        for (int px = 0; px < w; ++px) XPutPixel(image, px, y, x.nativePixel(XSession::patternPixel(px, y)));
    if (pixmap_) XFreePixmap(display_, pixmap_);
    pixmap_ = XCreatePixmap(display_, root, static_cast<unsigned>(w), static_cast<unsigned>(h), static_cast<unsigned>(depth));
    GC gc = XCreateGC(display_, pixmap_, 0, nullptr);
    XPutImage(display_, pixmap_, gc, image, 0, 0, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
    XFreeGC(display_, gc);
    XDestroyImage(image);
    // Format 32 data is passed to Xlib as longs; a Pixmap id has that size, so its address will
    // do.
    Pixmap id = pixmap_;
    for (const char* property : {"_XROOTPMAP_ID", "_XSETROOT_ID"})
        XChangeProperty(display_, root, XInternAtom(display_, property, False), XA_PIXMAP, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&id), 1);
    // Other connections may look at the properties next, so the server must have handled the
    // drawing and both changes by now.
    XSync(display_, False);
}

// False means that no switch is configured, and the callers then go on to processes. The command's
// exit status is not judged, only that it ends within ten seconds.
bool CompositorBed::flip(bool on) {
    std::vector<std::string> args = Words(Env("ORBISK_TEST_COMPOSITOR_SWITCH"));
    if (args.empty()) return false;
    std::string program = OnPath(args.front());
    args.erase(args.begin());
    args.push_back(on ? "true" : "false");
    OrbiskProcess command(program, args);
    std::optional<int> status = command.waitExit(std::chrono::seconds(10));
    if (!status) throw std::runtime_error("CompositorBed: the compositor's switch does not return");
    return true;
}

bool CompositorBed::stop(XSession& x) {
    if (flip(false)) return x.waitUntil([&] { return !running(); });
    // A manager started by start() goes first. The one named by the environment is signalled once
    // at most, since its number could later belong to another process.
    if (own_) {
        own_->kill();
        own_.reset();
    } else if (!bedsOwnStopped_) {
        pid_t pid = static_cast<pid_t>(std::atoi(Env("ORBISK_TEST_COMPOSITOR_PID").c_str()));
        // A missing or unreadable number gives 0, and kill with 0 would signal the tests' own
        // process group.
        if (pid > 0) kill(pid, SIGTERM);
        bedsOwnStopped_ = true;
    }
    return x.waitUntil([&] { return !running(); });
}

bool CompositorBed::start(XSession& x) {
    if (flip(true)) return x.waitUntil([&] { return running(); });
    std::vector<std::string> args = Words(Env("ORBISK_TEST_COMPOSITOR_COMMAND"));
    // xcompmgr is the choice only when no compositor is named either; a name without a command
    // gives false.
    if (args.empty() && Name().empty()) args = {"xcompmgr"};
    if (args.empty()) return false;
    std::string program = OnPath(args.front());
    args.erase(args.begin());
    own_ = std::make_unique<OrbiskProcess>(program, args);
    return x.waitUntil([&] { return running(); });
}

int CompositorBed::overlayWindows() {
    Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(display_, root, &root, &parent, &children, &n)) return 0;
    int found = 0;
    for (unsigned int i = 0; i < n; ++i) {
        XWindowAttributes a{};
        XClassHint hint{};
        // Counts only windows that are on the screen and bypass the window manager, among the
        // root's direct children.
        if (!XGetWindowAttributes(display_, children[i], &a) || a.map_state != IsViewable || !a.override_redirect)
            continue;
        if (XGetClassHint(display_, children[i], &hint)) {
            // The comparison adds 1 or 0; a class hint may come without a name.
            found += std::string(hint.res_name ? hint.res_name : "") == "orbisk-frame";
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
    }
    if (children) XFree(children);
    return found;
}

std::uint32_t CompositorBed::planes() const {
    int depth = DefaultDepth(display_, DefaultScreen(display_));
    // Depth 24 gives 0x00FFFFFF. Depth 32 is set apart because shifting a 32-bit value by 32 is
    // undefined.
    return depth >= 32 ? 0xFFFFFFFFu : (1u << depth) - 1u;
}

std::uint32_t CompositorBed::eightBitPlanes() const {
    const Visual* v = DefaultVisual(display_, DefaultScreen(display_));
    std::uint32_t planes = 0;
    for (unsigned long mask : {v->red_mask, v->green_mask, v->blue_mask}) {
        auto m = static_cast<std::uint32_t>(mask);
        // Keeps the top eight bits of each channel. A 10-bit mask 0x3FF00000 has 2 extra bits
        // above its 20 trailing zeros, so the low 22 bits are cleared and 0x3FC00000 stays. A
        // channel of eight bits or fewer stays whole.
        int extra = std::max(0, std::popcount(m) - 8);
        planes |= m & ~((1u << (std::countr_zero(m) + extra)) - 1u);
    }
    return planes;
}

}  // namespace testx
