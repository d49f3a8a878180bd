/*
 * Drives and inspects an X screen over one Xlib connection: it paints and grabs the root, fakes
 * input through XTEST, reads windows and their properties, and stops, starts or replaces the
 * window manager. Methods that change something sync before they return, so the server has handled
 * the requests and any error has reached the handler. The handler stores the code in the session's
 * lastError_, where it stays until cleared or overwritten; look-ups of windows that may vanish put
 * the old value back. What the window manager does in answer to a message comes later, so its
 * start and its end are awaited by polling.
 */
#include "tests/support/XSession.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace testx {
namespace {

// Xlib has one error handler per process; this routes each error to the session whose
// connection raised it and leaves other connections to whoever handled them before.
std::mutex registryMutex;
// Points to each session's lastError_, so an entry must be gone before its session is.
std::map<Display*, int*> registry;
XErrorHandler previousHandler = nullptr;

// Returning 0 lets the program go on, where Xlib's default handler would exit. A later error
// overwrites the code of an earlier one.
int onXError(Display* display, XErrorEvent* event) {
    std::lock_guard lock(registryMutex);
    auto it = registry.find(display);
    if (it != registry.end()) {
        *it->second = event->error_code;
        return 0;
    }
    return previousHandler ? previousHandler(display, event) : 0;
}

void registerDisplay(Display* display, int* lastError) {
    std::lock_guard lock(registryMutex);
    // Installed with the first session only: a second call would get onXError back as
    // previousHandler, and the way to the former handler would be lost.
    if (registry.empty())
        previousHandler = XSetErrorHandler(onXError);
    registry[display] = lastError;
}

void unregisterDisplay(Display* display) {
    std::lock_guard lock(registryMutex);
    registry.erase(display);
    if (!registry.empty())
        return;
    // Xlib has no call that only reads the handler, so the swap itself tells which one was
    // installed.
    XErrorHandler current = XSetErrorHandler(previousHandler);
    if (current != onXError)
        XSetErrorHandler(current);  // someone replaced ours since; keep theirs
}

ScreenChannels ChannelsOf(Display* display, int screen) {
    const Visual* v = DefaultVisual(display, screen);
    return ScreenChannels(v->red_mask, v->green_mask, v->blue_mask, DefaultDepth(display, screen));
}

struct XFreeDeleter {
    void operator()(void* p) const {
        if (p)
            XFree(p);
    }
};

// XDestroyImage frees the pixel buffer along with the structure, so a buffer held by an ImagePtr
// must not be freed separately.
struct ImageDeleter {
    void operator()(XImage* image) const {
        if (image)
            XDestroyImage(image);
    }
};
using ImagePtr = std::unique_ptr<XImage, ImageDeleter>;

// XGetPixel and XPutPixel cost a call per pixel; full-screen grabs in polling loops need
// the direct path for the usual 32-bit layout in host byte order.
bool directAccess(const XImage* image) {
    // XGetImage leaves pixels in the server's byte order, so one of the other order has to go
    // through XGetPixel.
    int host = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    return image->bits_per_pixel == 32 && image->byte_order == host;
}

std::uint32_t* pixelAddress(XImage* image, int x, int y) {
    // Rows are bytes_per_line apart, padding included, so y is applied in bytes before the cast
    // and x in whole pixels after it.
    return reinterpret_cast<std::uint32_t*>(image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line) + x;
}

unsigned long readPixel(XImage* image, bool direct, int x, int y) {
    return direct ? *pixelAddress(image, x, y) : XGetPixel(image, x, y);
}

void writePixel(XImage* image, bool direct, int x, int y, unsigned long pixel) {
    if (direct)
        *pixelAddress(image, x, y) = static_cast<std::uint32_t>(pixel);
    else
        XPutPixel(image, x, y, pixel);
}

// Errors expected while looking at windows that may vanish must not hide a test's own.
class KeepError {
public:
    explicit KeepError(int& error) : error_(error), saved_(error) {}
    // Undoes only errors that have arrived by now. The methods that use this end in requests that
    // wait for a reply, which brings in the errors of everything sent before.
    ~KeepError() { error_ = saved_; }
    KeepError(const KeepError&) = delete;
    KeepError& operator=(const KeepError&) = delete;

private:
    int& error_;
    int saved_;
};

// Latin-1 codes are the first 256 Unicode code points, so each byte from 0x80 up becomes two: 0xE9
// gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9. The loop variable is unsigned so that such bytes
// do not turn negative.
std::string latin1ToUtf8(const std::string& in) {
    std::string out;
    for (unsigned char c : in) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

// A cursor of at most one pixel each way counts as blank whatever its colour. So does one without
// any pixels, since all_of holds for an empty range.
bool CursorImage::blank() const {
    if (width <= 1 && height <= 1)
        return true;
    return std::all_of(argb.begin(), argb.end(), [](std::uint32_t p) { return (p >> 24) == 0; });
}

XSession::XSession() {
    display_ = XOpenDisplay(nullptr);
    if (!display_)
        throw std::runtime_error(std::string("XSession: cannot open display ") + XDisplayName(nullptr));
    // Registered before the extension queries, so that an error they raise already lands in
    // lastError_.
    registerDisplay(display_, &lastError_);
    screen_ = DefaultScreen(display_);
    root_ = RootWindow(display_, screen_);
    channels_ = ChannelsOf(display_, screen_);

    int event, error, major = 2, minor = 0;
    bool xtest = XTestQueryExtension(display_, &event, &error, &major, &minor);
    // A client has to announce the XFixes version it wants before it uses the extension; the call
    // overwrites both numbers with the server's.
    major = 5;
    minor = 0;
    bool xfixes = XFixesQueryExtension(display_, &event, &error) && XFixesQueryVersion(display_, &major, &minor);
    // The destructor does not run when a constructor throws, so registration and connection are
    // undone here by hand.
    if (!xtest || !xfixes) {
        unregisterDisplay(display_);
        XCloseDisplay(display_);
        throw std::runtime_error("XSession: the X server lacks XTEST or XFIXES");
    }
}

XSession::~XSession() {
    // The entry goes first, so that the registry never holds a closed Display, whose address a
    // later connection could get again.
    unregisterDisplay(display_);
    XCloseDisplay(display_);
}

int XSession::screenWidth() const { return DisplayWidth(display_, screen_); }
int XSession::screenHeight() const { return DisplayHeight(display_, screen_); }
int XSession::depth() const { return DefaultDepth(display_, screen_); }

// Red and green hold the low 8 bits of x and y, blue the next 4 bits of each, so colours repeat
// only after 4096 pixels. At (300, 520) red is 44, green 8 and blue 1 << 4 | 2 = 0x12, together
// 0x2C0812.
std::uint32_t XSession::patternPixel(int x, int y) {
    std::uint32_t r = x & 0xFF;
    std::uint32_t g = y & 0xFF;
    std::uint32_t b = ((x >> 8) & 0x0F) << 4 | ((y >> 8) & 0x0F);
    return r << 16 | g << 8 | b;
}

void XSession::paintRootPattern() {
    paintRootNative([this](int x, int y) { return channels_->pack(patternPixel(x, y)); });
}

// Builds the picture in client memory, copies it to a pixmap and makes that the root's background,
// so the server itself repaints it wherever a window uncovers the root. pixelAt has to return
// pixels in the visual's own layout, since nothing converts them here.
void XSession::paintRootNative(const std::function<unsigned long(int x, int y)>& pixelAt) {
    int w = screenWidth(), h = screenHeight();
    int depth = DefaultDepth(display_, screen_);
    Visual* visual = DefaultVisual(display_, screen_);

    // XDestroyImage frees the data with free(), so it has to come from malloc.
    char* data = static_cast<char*>(std::malloc(static_cast<std::size_t>(w) * h * 4));
    // With 0 as bytes_per_line Xlib works out the row length itself; at 32 bits a pixel or fewer
    // it needs no more than the w * 4 bytes allocated.
    ImagePtr image(XCreateImage(display_, visual, depth, ZPixmap, 0, data, w, h, 32, 0));
    // No image took over the buffer, so it is still ours to free.
    if (!image) {
        std::free(data);
        throw std::runtime_error("XSession: XCreateImage failed");
    }
    bool direct = directAccess(image.get());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            writePixel(image.get(), direct, x, y, pixelAt(x, y));

    Pixmap pixmap = XCreatePixmap(display_, root_, w, h, depth);
    GC gc = XCreateGC(display_, pixmap, 0, nullptr);
    XPutImage(display_, pixmap, gc, image.get(), 0, 0, 0, 0, w, h);
    XFreeGC(display_, gc);
    // The root keeps its own reference, so the background outlives the pixmap id.
    XSetWindowBackgroundPixmap(display_, root_, pixmap);
    XFreePixmap(display_, pixmap);
    // Setting a background does not draw it; the clear does.
    XClearWindow(display_, root_);
    XSync(display_, False);
}

Image XSession::grabRoot(int x, int y, int w, int h) { return grab(x, y, w, h, false); }

unsigned long XSession::nativePixel(std::uint32_t rgb) const { return channels_->pack(rgb); }

unsigned long XSession::nativePixel16(std::uint16_t r, std::uint16_t g, std::uint16_t b) const {
    return channels_->pack16(r, g, b);
}

// Going through the screen's format and back drops what its depth cannot hold, so a grab should be
// compared with this value and not with rgb itself.
std::uint32_t XSession::shown(std::uint32_t rgb) const { return channels_->unpack(channels_->pack(rgb)); }

// Inverts the packed pixel, not the 24-bit colour, so the result carries the rounding of the
// screen's format.
std::uint32_t XSession::shownInverted(std::uint32_t rgb) const {
    return channels_->unpack(channels_->inverted(channels_->pack(rgb)));
}

// Computed on first use and kept while the screen size stays the same. After a change of size the
// next call rewrites the image that earlier references point to.
const Image& XSession::shownPattern() const {
    int w = screenWidth(), h = screenHeight();
    if (shownPattern_.width == w && shownPattern_.height == h) return shownPattern_;
    shownPattern_.width = w;
    shownPattern_.height = h;
    shownPattern_.pixels.resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) shownPattern_.pixels[static_cast<std::size_t>(y) * w + x] = shown(patternPixel(x, y));
    return shownPattern_;
}

Image XSession::grabRootNative(int x, int y, int w, int h) { return grab(x, y, w, h, true); }

// The result is always w x h, with negative sizes taken as 0. Only the part on the screen is
// fetched, because XGetImage fails for a rectangle that reaches outside the root; the rest stays
// 0. With x = -10 and w = 50, left is 0, right is 40, and the first fetched column goes to column
// 10 of the result.
Image XSession::grab(int x, int y, int w, int h, bool native) {
    Image result{std::max(w, 0), std::max(h, 0), {}};
    result.pixels.assign(static_cast<std::size_t>(result.width) * result.height, 0);

    // Screen coordinates fit an int; only the sums are taken wide, for rectangles far off it.
    int left = std::max(x, 0), top = std::max(y, 0);
    int right = static_cast<int>(std::min<long>(static_cast<long>(x) + w, screenWidth()));
    int bottom = static_cast<int>(std::min<long>(static_cast<long>(y) + h, screenHeight()));
    if (left >= right || top >= bottom)
        return result;

    ImagePtr image(XGetImage(display_, root_, left, top, static_cast<unsigned>(right - left),
                             static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap));
    // A failed request gives the same zeros as an area off the screen; an X error behind it shows
    // in lastError_.
    if (!image)
        return result;
    bool direct = directAccess(image.get());
    // The usual layout needs no unpacking, only the bits above the colour cleared: a loop the
    // compiler widens, where whole-screen grabs in polling loops spend their time.
    bool plain = direct && (native || channels_->isRgb888());
    // At depth 30 the colour reaches into the top byte, so native grabs keep all 32 bits.
    std::uint32_t keep = native ? 0xFFFFFFFFu : 0x00FFFFFFu;
    for (int row = top; row < bottom; ++row) {
        std::uint32_t* out = result.pixels.data() + static_cast<std::ptrdiff_t>(row - y) * result.width + (left - x);
        if (plain) {
            const std::uint32_t* in = pixelAddress(image.get(), 0, row - top);
            for (int i = 0; i < right - left; ++i) out[i] = in[i] & keep;
            continue;
        }
        for (int col = left; col < right; ++col) {
            unsigned long pixel = readPixel(image.get(), direct, col - left, row - top);
            out[col - left] = native ? static_cast<std::uint32_t>(pixel) : channels_->unpack(pixel);
        }
    }
    return result;
}

void XSession::movePointer(int x, int y) {
    // The last argument of the XTEST calls is a delay in milliseconds, so CurrentTime, which is 0,
    // means at once.
    XTestFakeMotionEvent(display_, screen_, x, y, CurrentTime);
    XSync(display_, False);
}

void XSession::buttonDown(int button) {
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    XSync(display_, False);
}

void XSession::buttonUp(int button) {
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
    XSync(display_, False);
}

// Button events carry no position of their own, so the pointer has to be there first. It stays at
// (x, y) afterwards.
void XSession::click(int x, int y, int button) {
    movePointer(x, y);
    buttonDown(button);
    buttonUp(button);
}

// Throws invalid_argument for a name Xlib does not know and runtime_error for a keysym that no key
// of the current layout has. needsShift is set only if the first group gives the keysym on its
// second level and not on its first: on a US layout "A" needs Shift and "a" does not.
unsigned int XSession::keycodeFor(const char* keysymName, bool& needsShift) const {
    KeySym sym = XStringToKeysym(keysymName);
    if (sym == NoSymbol)
        throw std::invalid_argument(std::string("XSession: unknown keysym ") + keysymName);
    KeyCode code = XKeysymToKeycode(display_, sym);
    if (code == 0)
        throw std::runtime_error(std::string("XSession: no key produces ") + keysymName);
    needsShift = XkbKeycodeToKeysym(display_, code, 0, 0) != sym && XkbKeycodeToKeysym(display_, code, 0, 1) == sym;
    return code;
}

// Only queues the event; callers sync once their whole sequence is out.
void XSession::fakeKey(unsigned int keycode, bool down) {
    XTestFakeKeyEvent(display_, keycode, down ? True : False, CurrentTime);
}

// All names are looked up before the first press, so one that throws leaves no key held down.
// Modifiers go down in the order given and come up in reverse.
void XSession::keyTap(const char* keysymName, std::initializer_list<const char*> modifiers) {
    bool shift = false, unused = false;
    unsigned int key = keycodeFor(keysymName, shift);
    std::vector<unsigned int> held;
    for (const char* m : modifiers)
        held.push_back(keycodeFor(m, unused));
    // "A" or "plus" sit on the shifted level; pressing Shift makes the keysym come out.
    unsigned int shiftKey = keycodeFor("Shift_L", unused);
    // Compares keycodes, so a "Shift_L" among the caller's modifiers is not pressed twice.
    if (shift && std::find(held.begin(), held.end(), shiftKey) == held.end())
        held.push_back(shiftKey);

    for (unsigned int m : held)
        fakeKey(m, true);
    fakeKey(key, true);
    fakeKey(key, false);
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        fakeKey(*it, false);
    XSync(display_, False);
}

// The key stays down until keyRelease is called with the same name. Shift is not added here, so
// "A" presses the same key as "a".
void XSession::keyPress(const char* keysymName) {
    bool unused = false;
    fakeKey(keycodeFor(keysymName, unused), true);
    XSync(display_, False);
}

void XSession::keyRelease(const char* keysymName) {
    bool unused = false;
    fakeKey(keycodeFor(keysymName, unused), false);
    XSync(display_, False);
}

Point XSession::pointer() {
    Window rootReturn, child;
    int rootX = 0, rootY = 0, winX, winY;
    unsigned int mask;
    XQueryPointer(display_, root_, &rootReturn, &child, &rootX, &rootY, &winX, &winY, &mask);
    return {rootX, rootY};
}

std::vector<unsigned long> XSession::cardinals(unsigned long w, const char* property) {
    // Large enough for an icon of every theme size up to 256x256.
    return longProperty(w, property, "CARDINAL", 1 << 20);
}

std::string XSession::resources() { return stringProperty(root_, "RESOURCE_MANAGER"); }

// Empty text deletes the property, so passing back the "" that resources() returns for a root
// without one leaves none behind.
void XSession::setResources(const std::string& text) {
    if (text.empty())
        XDeleteProperty(display_, root_, atom("RESOURCE_MANAGER"));
    else
        XChangeProperty(display_, root_, atom("RESOURCE_MANAGER"), XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    XSync(display_, False);
}

unsigned long XSession::atom(const char* name) const { return XInternAtom(display_, name, False); }

// Returns an empty vector if the window is gone, the property is missing, its type is not the one
// asked for or its items are not 32 bits wide. A null type accepts any type. Items beyond maxLongs
// are cut off without notice.
std::vector<unsigned long> XSession::longProperty(unsigned long w, const char* property, const char* type,
                                                  long maxLongs) {
    Atom actualType;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* raw = nullptr;
    Atom wanted = type ? atom(type) : AnyPropertyType;
    int status = XGetWindowProperty(display_, w, atom(property), 0, maxLongs, False, wanted, &actualType, &format,
                                    &count, &after, &raw);
    std::unique_ptr<unsigned char, XFreeDeleter> data(raw);
    if (status != Success || !data || format != 32)
        return {};
    // Format-32 properties come back as longs, whatever the size of long.
    auto* values = reinterpret_cast<unsigned long*>(data.get());
    return {values, values + count};
}

// The length is counted in 32-bit units whatever the format, so up to 4096 * 4 = 16384 bytes are
// read and the rest is cut off. Text of type STRING is Latin-1 and gets converted; any other type,
// such as UTF8_STRING, is returned as it is.
std::string XSession::stringProperty(unsigned long w, const char* property) {
    Atom actualType;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* raw = nullptr;
    int status = XGetWindowProperty(display_, w, atom(property), 0, 4096, False, AnyPropertyType, &actualType,
                                    &format, &count, &after, &raw);
    std::unique_ptr<unsigned char, XFreeDeleter> data(raw);
    if (status != Success || !data || format != 8)
        return {};
    std::string text(reinterpret_cast<char*>(data.get()), count);
    return actualType == XA_STRING ? latin1ToUtf8(text) : text;
}

// Falls back to WM_NAME also when _NET_WM_NAME exists but is empty.
std::string XSession::windowName(unsigned long w) {
    std::string name = stringProperty(w, "_NET_WM_NAME");
    return name.empty() ? stringProperty(w, "WM_NAME") : name;
}

// Searches depth first and stops at the first viewable window whose name starts with prefix; a set
// found ends the loops of all enclosing calls too. The first match that is not viewable goes to
// fallback and the search continues, so a visible match wins wherever it lies. Both ids must start
// at 0.
void XSession::walkTree(unsigned long w, const std::string& prefix, unsigned long& found,
                        unsigned long& fallback) {
    Window rootReturn, parent;
    Window* raw = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, w, &rootReturn, &parent, &raw, &count))
        return;
    std::unique_ptr<Window, XFreeDeleter> children(raw);
    for (unsigned int i = 0; i < count && !found; ++i) {
        Window child = children.get()[i];
        if (windowName(child).starts_with(prefix)) {
            if (geometry(child).mapped)
                found = child;
            else if (!fallback)
                fallback = child;
        }
        walkTree(child, prefix, found, fallback);
    }
}

// Returns 0 when nothing matches. The window returned may be unmapped, so a caller that needs it
// on the screen has to check its geometry.
unsigned long XSession::findWindowByName(const std::string& prefix) {
    KeepError keep(lastError_);
    unsigned long found = 0, fallback = 0;
    walkTree(root_, prefix, found, fallback);
    return found ? found : fallback;
}

// The attributes give a position relative to the parent, often a window manager's frame, so the
// client area's corner is translated to root coordinates instead. IsViewable asks for mapped
// ancestors too, so a mapped window in an unmapped frame does not count as mapped.
Geometry XSession::geometry(unsigned long w) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, w, &attributes))
        return {};
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display_, w, root_, 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height, attributes.map_state == IsViewable};
}

// Climbs from parent to parent up to the window right below the root: the frame if the window
// manager reparents, otherwise w itself. Returns 0 if a window on the way no longer exists.
unsigned long XSession::topLevelOf(unsigned long w) {
    KeepError keep(lastError_);
    for (;;) {
        Window rootReturn, parent;
        Window* raw = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display_, w, &rootReturn, &parent, &raw, &count))
            return 0;
        if (raw) XFree(raw);
        if (parent == root_ || parent == 0)
            return w;
        w = parent;
    }
}

// Looks only at the root's own children. XQueryTree lists them from bottom to top, so the topmost
// comes last; one that vanishes before its attributes are read is left out.
std::vector<unsigned long> XSession::overrideRedirectWindows() {
    KeepError keep(lastError_);
    Window rootReturn, parent;
    Window* raw = nullptr;
    unsigned int count = 0;
    std::vector<unsigned long> found;
    if (!XQueryTree(display_, root_, &rootReturn, &parent, &raw, &count)) return found;
    std::unique_ptr<Window, XFreeDeleter> children(raw);
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(display_, raw[i], &a) && a.override_redirect && a.map_state == IsViewable)
            found.push_back(raw[i]);
    }
    return found;
}

// Translating from the root to the root leaves the point as it is; what counts is the child
// reported along with it, the mapped top-level window at that point, or 0 if there is none.
unsigned long XSession::topLevelAt(int x, int y) {
    int wx = 0, wy = 0;
    Window child = 0;
    XTranslateCoordinates(display_, root_, root_, x, y, &wx, &wy, &child);
    return child;
}

// Measures the frame with its decorations, where geometry gives the client area. A frame 200 wide
// with a border of 2 comes out as 204.
Geometry XSession::frameGeometry(unsigned long w) {
    unsigned long frame = topLevelOf(w);
    XWindowAttributes a;
    if (!frame || !XGetWindowAttributes(display_, frame, &a)) return {};
    // A child of the root: its position is its border's outer corner, its size leaves the border out.
    return {a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width, a.map_state == IsViewable};
}

// _NET_WORKAREA holds four numbers for each desktop, so those of desktop 2 start at index 8.
// Without a current desktop the first is used, and if the list is missing or too short the whole
// screen is returned.
Geometry XSession::workArea() {
    auto desktop = longProperty(root_, "_NET_CURRENT_DESKTOP", "CARDINAL");
    std::size_t i = 4 * (desktop.empty() ? 0 : desktop.front());
    auto areas = longProperty(root_, "_NET_WORKAREA", "CARDINAL");
    if (areas.size() < i + 4) return {0, 0, screenWidth(), screenHeight(), true};
    return {static_cast<int>(areas[i]), static_cast<int>(areas[i + 1]), static_cast<int>(areas[i + 2]),
            static_cast<int>(areas[i + 3]), true};
}

std::vector<unsigned long> XSession::numbers(unsigned long w, const char* property) {
    KeepError keep(lastError_);
    return longProperty(w, property, nullptr, 1024);
}

// The property's type is not checked, so a value may be no atom at all; XGetAtomName returns null
// for such a value and it is skipped.
std::vector<std::string> XSession::atomNames(unsigned long w, const char* property) {
    std::vector<std::string> names;
    for (unsigned long a : numbers(w, property)) {
        char* name = XGetAtomName(display_, a);
        if (!name) continue;
        names.emplace_back(name);
        XFree(name);
    }
    return names;
}

// A misspelt name raises no error: atom() creates it, and it then matches no state.
bool XSession::hasNetWmState(unsigned long w, const char* atomName) {
    auto states = longProperty(w, "_NET_WM_STATE", "ATOM");
    return std::find(states.begin(), states.end(), atom(atomName)) != states.end();
}

unsigned long XSession::activeWindow() {
    auto active = longProperty(root_, "_NET_ACTIVE_WINDOW", "WINDOW");
    return active.empty() ? 0 : active.front();
}

// Asks the server itself, not the window manager's property as activeWindow does. The answer can
// also be None (0) or PointerRoot (1), which are not windows.
unsigned long XSession::inputFocus() {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return focus;
}

bool XSession::windowManagerRunning() {
    KeepError keep(lastError_);
    auto check = longProperty(root_, "_NET_SUPPORTING_WM_CHECK", "WINDOW");
    if (check.empty() || check.front() == 0)
        return false;
    // A window manager that died leaves the root property behind but not its own window.
    auto self = longProperty(check.front(), "_NET_SUPPORTING_WM_CHECK", "WINDOW");
    // The check window has to name itself, so an id that now belongs to some other window does not
    // pass.
    return !self.empty() && self.front() == check.front();
}

std::string XSession::windowManagerName() {
    if (!windowManagerRunning()) return {};
    auto check = longProperty(root_, "_NET_SUPPORTING_WM_CHECK", "WINDOW");
    return stringProperty(check.front(), "_NET_WM_NAME");
}

// The event goes to the root with w as its subject, and the substructure masks bring it to the
// window manager. A message of format 32 holds five longs, so data must not be longer; slots left
// out stay 0. Callers do the sync.
void XSession::sendToRoot(unsigned long w, const char* messageType, std::initializer_list<long> data) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = atom(messageType);
    event.xclient.format = 32;
    std::copy(data.begin(), data.end(), event.xclient.data.l);
    XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

// Source indication 2 ("pager") tells the window manager a user asked for this.
void XSession::closeWindow(unsigned long w) {
    // Without a window manager nobody turns the root message into WM_DELETE_WINDOW, so the client
    // is sent that directly. Neither way waits for the window to close.
    if (windowManagerRunning()) {
        sendToRoot(w, "_NET_CLOSE_WINDOW", {CurrentTime, 2});
    } else {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = atom("WM_PROTOCOLS");
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(atom("WM_DELETE_WINDOW"));
        event.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the server delivers the event to the client that created w,
        // whatever that client has selected.
        XSendEvent(display_, w, False, NoEventMask, &event);
    }
    XSync(display_, False);
}

// This only sends the window manager a request, so w may still be mapped on return, and without a
// window manager it stays mapped.
void XSession::iconify(unsigned long w) {
    XIconifyWindow(display_, w, screen_);
    XSync(display_, False);
}

void XSession::restore(unsigned long w) {
    // Here the source indication comes before the time, the other way round from
    // _NET_CLOSE_WINDOW.
    if (windowManagerRunning())
        sendToRoot(w, "_NET_ACTIVE_WINDOW", {2, CurrentTime, 0});
    else
        XMapRaised(display_, w);
    XSync(display_, False);
}

// A window manager gets this as a request that it may change or refuse, so the new size has to be
// checked and not assumed.
void XSession::resizeClient(unsigned long w, int width, int height) {
    XResizeWindow(display_, w, width, height);
    XSync(display_, False);
}

// Without these hints the window manager no longer knows the client's smallest and largest size,
// so resizeClient can ask for sizes beyond them.
void XSession::dropSizeHints(unsigned long w) {
    XDeleteProperty(display_, w, XA_WM_NORMAL_HINTS);
    XSync(display_, False);
}

void XSession::moveWindow(unsigned long w, int x, int y) {
    XMoveWindow(display_, w, x, y);
    XSync(display_, False);
}

void XSession::unmapWindow(unsigned long w) {
    XUnmapWindow(display_, w);
    XSync(display_, False);
}

void XSession::mapWindow(unsigned long w) {
    XMapWindow(display_, w);
    XSync(display_, False);
}

// Destroys only the window; the client that made it keeps its connection.
void XSession::destroyWindow(unsigned long w) {
    XDestroyWindow(display_, w);
    XSync(display_, False);
}

// Desktops count from 0. The switch is done once the window manager has updated
// _NET_CURRENT_DESKTOP, which can be after the return.
void XSession::switchDesktop(int desktop) {
    sendToRoot(root_, "_NET_CURRENT_DESKTOP", {desktop, CurrentTime});
    XSync(display_, False);
}

// Reads the running manager's arguments from /proc, where each ends in a NUL byte, and drops
// "--replace" so that the list serves for a plain start. The result is empty if no manager runs or
// its pid is not known; *pid is written only when a pid was found.
std::vector<std::string> XSession::windowManagerCommand(long* pid) {
    auto check = longProperty(root_, "_NET_SUPPORTING_WM_CHECK", "WINDOW");
    if (check.empty() || !windowManagerRunning()) return {};
    auto pids = longProperty(check.front(), "_NET_WM_PID", "CARDINAL");
    if (pids.empty()) pids = longProperty(root_, "_OPENBOX_PID", "CARDINAL");  // openbox says it only there
    if (pids.empty()) return {};
    std::ifstream in("/proc/" + std::to_string(pids.front()) + "/cmdline", std::ios::binary);
    std::vector<std::string> args;
    for (std::string arg; std::getline(in, arg, '\0');)
        if (arg != "--replace") args.push_back(arg);
    if (pid) *pid = static_cast<long>(pids.front());
    return args;
}

// Succeeds once a running manager shows a check window other than previousCheck. That keeps the
// old manager, still alive while it is being replaced, from passing for the new one; 0 accepts
// any.
bool XSession::startWindowManager(std::vector<std::string> args, unsigned long previousCheck) {
    if (args.empty()) return false;
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        // Its own session, so that it outlives the test as the old one would have.
        setsid();
        // execvp wants a null-terminated array of mutable pointers; they point into args, of which
        // the child has its own copy after the fork.
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 1);
        dup2(devnull, 2);
        execvp(argv[0], argv.data());
        // Leaves without running the test program's exit handlers or flushing its buffers a second
        // time. The parent notices a failed start only when its wait runs out.
        _exit(127);
    }
    return waitUntil([&] {
        auto now = longProperty(root_, "_NET_SUPPORTING_WM_CHECK", "WINDOW");
        return !now.empty() && now.front() != previousCheck && windowManagerRunning();
    });
}

// The old check window has to be read before the start, to tell the new manager from it.
// "--replace" goes right behind the program's name, ahead of its other arguments.
bool XSession::replaceWindowManager() {
    auto check = longProperty(root_, "_NET_SUPPORTING_WM_CHECK", "WINDOW");
    std::vector<std::string> args = windowManagerCommand(nullptr);
    if (args.empty() || check.empty()) return false;
    args.insert(args.begin() + 1, "--replace");
    return startWindowManager(args, check.front());
}

bool XSession::killWindowManager(std::vector<std::string>* command) {
    long pid = 0;
    *command = windowManagerCommand(&pid);
    // A pid of 0 or below must not reach kill, which would take it for a process group. The
    // command has been read by now, as /proc loses it with the process.
    if (command->empty() || pid <= 0 || ::kill(static_cast<pid_t>(pid), SIGKILL) != 0) return false;
    return waitUntil([&] { return !windowManagerRunning(); });
}

bool XSession::restartWindowManager(const std::vector<std::string>& command) {
    // The server may hand the new one the dead one's resource ids, check window and all.
    return startWindowManager(command, 0);
}

CursorImage XSession::cursorImage() {
    // XFixes puts the structure, its pixels and its name in one block, so a single XFree releases
    // them all.
    std::unique_ptr<XFixesCursorImage, XFreeDeleter> image(XFixesGetCursorImage(display_));
    if (!image)
        return {};
    CursorImage result{image->width, image->height, image->xhot, image->yhot, {}};
    std::size_t count = static_cast<std::size_t>(image->width) * image->height;
    result.argb.reserve(count);
    // The pixels are longs holding 32-bit ARGB.
    for (std::size_t i = 0; i < count; ++i)
        result.argb.push_back(static_cast<std::uint32_t>(image->pixels[i]));
    return result;
}

std::string XSession::cursorName() {
    std::unique_ptr<XFixesCursorImage, XFreeDeleter> image(XFixesGetCursorImage(display_));
    return image && image->name ? image->name : "";
}

// The condition is tested at least once, even with a deadline of 0, and again after the last
// sleep. The sync ahead of each test makes sure that earlier requests are done and their errors
// known.
bool XSession::waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
    auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        XSync(display_, False);
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Clients handle events in order, so an answered ping shows that w's client has got past what was
// sent to it before. The second ping leaves only after the first answer, so its reply shows that
// the client went back to reading events. The deadline covers both rounds.
bool XSession::syncWith(unsigned long w, std::chrono::milliseconds deadline) {
    // Answers go to the root, for clients that watch its structure.
    XWindowAttributes attributes;
    XGetWindowAttributes(display_, root_, &attributes);
    // XSelectInput replaces this connection's whole mask, so the bits already selected are passed
    // along.
    if (!(attributes.your_event_mask & StructureNotifyMask))
        XSelectInput(display_, root_, attributes.your_event_mask | StructureNotifyMask);
    Atom ping = atom("_NET_WM_PING");
    auto end = std::chrono::steady_clock::now() + deadline;
    for (int round = 0; round < 2; ++round) {
        // A number of its own for each ping keeps a late answer to an earlier call from counting
        // for this one.
        long serial = ++pingSerial_;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = atom("WM_PROTOCOLS");
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(ping);
        event.xclient.data.l[1] = serial;
        event.xclient.data.l[2] = static_cast<long>(w);
        XSendEvent(display_, w, False, NoEventMask, &event);
        XFlush(display_);
        bool answered = false;
        while (!answered) {
            // Events other than the answer are taken off the queue and dropped, so nothing else
            // may rely on events of this connection across the call.
            while (XPending(display_) && !answered) {
                XEvent in;
                XNextEvent(display_, &in);
                answered = in.type == ClientMessage && in.xclient.window == root_ &&
                           static_cast<Atom>(in.xclient.data.l[0]) == ping && in.xclient.data.l[1] == serial;
            }
            if (answered)
                break;
            if (std::chrono::steady_clock::now() >= end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    return true;
}

// An error of a request that has no reply shows here only after a sync or a later reply.
int XSession::lastErrorCode() const { return lastError_; }
void XSession::clearLastError() { lastError_ = 0; }

}  // namespace testx
