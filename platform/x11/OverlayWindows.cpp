#include "platform/x11/OverlayWindows.h"

#include <X11/Xatom.h>
#include <X11/extensions/shape.h>

#include <cstdlib>

#include "platform/x11/XConnection.h"
#include "platform/x11/XOwners.h"

namespace {

// The window type and states every overlay window carries, asked of the server once.
struct WindowAtoms {
    Atom type = 0, dnd = 0, state = 0;
    Atom states[3] = {};
};

const WindowAtoms& Atoms() {
    static const WindowAtoms atoms = [] {
        const char* names[] = {"_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DND", "_NET_WM_STATE",
                               "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_ABOVE"};
        Atom got[6] = {};
        WindowAtoms a;
        if (!XInternAtoms(xconn::Dpy(), const_cast<char**>(names), 6, False, got)) return a;
        a.type = got[0], a.dnd = got[1], a.state = got[2];
        a.states[0] = got[3], a.states[1] = got[4], a.states[2] = got[5];
        return a;
    }();
    return atoms;
}

// An opaque pixel of a window with alpha, or the screen's own pixel.
unsigned long WindowPixel(std::uint32_t rgb, bool argb) {
    return argb ? 0xFF000000u | (rgb & 0xFFFFFFu) : xconn::ScreenFormat().ToNative(rgb);
}

// The window's contents as its background, so the server repaints it on every exposure and
// nobody needs to answer Expose events on the layer's connection.
xown::PixmapOwner MakeContents(const OverlayPatch& patch, Visual* visual, int depth, bool argb) {
    Display* dpy = xconn::Dpy();
    auto w = static_cast<unsigned>(patch.bounds.width), h = static_cast<unsigned>(patch.bounds.height);
    xown::PixmapOwner pixmap(XCreatePixmap(dpy, xconn::Root(), w, h, static_cast<unsigned>(depth)));
    xown::Image image(XCreateImage(dpy, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr, w, h, 32, 0));
    if (!image) return pixmap;
    // Freed with the image.
    image->data = static_cast<char*>(std::calloc(static_cast<std::size_t>(image->bytes_per_line) * h, 1));
    if (!image->data) return pixmap;
    for (int y = 0; y < patch.bounds.height; ++y)
        for (int x = 0; x < patch.bounds.width; ++x)
            XPutPixel(image.get(), x, y, WindowPixel(patch.colours[static_cast<std::size_t>(y * patch.bounds.width + x)], argb));
    xown::Gc gc(XCreateGC(dpy, pixmap.Get(), 0, nullptr));
    XPutImage(dpy, pixmap.Get(), gc.get(), image.get(), 0, 0, 0, 0, w, h);
    return pixmap;
}

// Runs of shown pixels, row by row: already in the order YXBanded asks for.
std::vector<XRectangle> ShownRuns(const OverlayPatch& patch) {
    std::vector<XRectangle> runs;
    const int w = patch.bounds.width;
    for (int y = 0; y < patch.bounds.height; ++y)
        for (int x = 0; x < w;) {
            if (!patch.shown[static_cast<std::size_t>(y * w + x)]) {
                ++x;
                continue;
            }
            int end = x;
            while (end < w && patch.shown[static_cast<std::size_t>(y * w + end)]) ++end;
            runs.push_back({static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(end - x), 1});
            x = end;
        }
    return runs;
}

// Kept out of window managers' and compositors' ways: no focus, no taskbar or pager entry, and
// the drag-and-drop type, which compositors leave without shadows.
void SetProperties(Window win) {
    Display* dpy = xconn::Dpy();
    const WindowAtoms& atoms = Atoms();
    Atom type = atoms.dnd;
    XChangeProperty(dpy, win, atoms.type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&type), 1);
    Atom states[3] = {atoms.states[0], atoms.states[1], atoms.states[2]};
    XChangeProperty(dpy, win, atoms.state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(states), 3);
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = False;
    XSetWMHints(dpy, win, &hints);
    XClassHint cls{const_cast<char*>("orbisk-frame"), const_cast<char*>("Orbisk")};
    XSetClassHint(dpy, win, &cls);
}

}  // namespace

// What the windows are made with: a 32-bit visual with alpha, every pixel opaque, whatever
// the screen's depth. Compositors give such windows no shadow (xcompmgr -c shadows every
// other window, shaped or not), so the frame shows nothing but its own pixels. The price on
// screens of 10-bit channels: the frame shows their top 8 bits, the compositor fills in the
// rest. Without such a visual, the root's own, which shows every bit.
struct OverlayWindows::Canvas {
    Visual* visual = xconn::RootVisual();
    int depth = xconn::RootDepth();
    Colormap colormap = 0;
    bool argb = false;

    Canvas() {
        Display* dpy = xconn::Dpy();
        XVisualInfo info{};
        if (XMatchVisualInfo(dpy, DefaultScreen(dpy), 32, TrueColor, &info) && info.red_mask == 0xFF0000 &&
            info.green_mask == 0xFF00 && info.blue_mask == 0xFF) {
            visual = info.visual;
            depth = 32;
            argb = true;
        }
        colormap = XCreateColormap(dpy, xconn::Root(), visual, AllocNone);
    }
    ~Canvas() {
        if (colormap && xconn::Dpy()) XFreeColormap(xconn::Dpy(), colormap);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
};

struct OverlayWindows::Shaped {
    xown::PixmapOwner contents;
    Window window = 0;

    Shaped(const OverlayPatch& patch, const Canvas& canvas)
        : contents(MakeContents(patch, canvas.visual, canvas.depth, canvas.argb)) {
        Display* dpy = xconn::Dpy();
        XSetWindowAttributes a{};
        a.override_redirect = True;
        a.background_pixmap = contents.Get();
        a.border_pixel = 0;
        a.colormap = canvas.colormap;
        window = XCreateWindow(dpy, xconn::Root(), patch.bounds.x, patch.bounds.y,
                               static_cast<unsigned>(patch.bounds.width), static_cast<unsigned>(patch.bounds.height), 0,
                               canvas.depth, InputOutput, canvas.visual,
                               CWOverrideRedirect | CWBackPixmap | CWBorderPixel | CWColormap, &a);
        std::vector<XRectangle> runs = ShownRuns(patch);
        XShapeCombineRectangles(dpy, window, ShapeBounding, 0, 0, runs.data(), static_cast<int>(runs.size()), ShapeSet,
                                YXBanded);
        XShapeCombineRectangles(dpy, window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
        SetProperties(window);
        XMapRaised(dpy, window);
    }
    // The window goes first; its pixmap after, with the member.
    ~Shaped() {
        if (window && xconn::Dpy()) XDestroyWindow(xconn::Dpy(), window);
    }
    Shaped(const Shaped&) = delete;
    Shaped& operator=(const Shaped&) = delete;
};

OverlayWindows::OverlayWindows() = default;
OverlayWindows::~OverlayWindows() = default;

bool OverlayWindows::Available() {
    static const bool available = [] {
        int event = 0, error = 0, major = 0, minor = 0;
        return xconn::WhyUnsupported()[0] == '\0' && XShapeQueryExtension(xconn::Dpy(), &event, &error) &&
               XShapeQueryVersion(xconn::Dpy(), &major, &minor) && (major > 1 || (major == 1 && minor >= 1));
    }();
    return available;
}

void OverlayWindows::Show(const std::vector<OverlayPatch>& patches) {
    windows_.clear();
    if (!canvas_) canvas_ = std::make_unique<Canvas>();
    for (const OverlayPatch& p : patches)
        if (p.bounds.width > 0 && p.bounds.height > 0) windows_.push_back(std::make_unique<Shaped>(p, *canvas_));
    xconn::Flush();
}

// No round trip needed: a screen read on this connection comes after the windows are gone.
void OverlayWindows::Hide() {
    if (windows_.empty()) return;
    windows_.clear();
    xconn::Flush();
}
