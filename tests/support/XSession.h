// A second X client for tests: it paints, grabs, types and clicks as a user would, and looks
// at windows the way a window manager sees them. Xlib stays out of this header on purpose:
// its macros (None, Bool, Status) break other code.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/Image.h"
#include "tests/support/ScreenChannels.h"

struct _XDisplay;

namespace testx {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Geometry {
    int x = 0;  // root coordinates
    int y = 0;
    int width = 0;
    int height = 0;
    bool mapped = false;  // viewable
};

struct CursorImage {
    int width = 0;
    int height = 0;
    int xhot = 0;
    int yhot = 0;
    std::vector<std::uint32_t> argb;
    bool blank() const;  // nothing visible: all alpha 0, or 1x1
};

class XSession {
public:
    // Opens $DISPLAY; throws std::runtime_error if it cannot.
    XSession();
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    int screenWidth() const;
    int screenHeight() const;

    // Every pixel differs from its neighbours and encodes its own position, so a shifted or
    // smoothed copy is caught: red = x & 0xFF, green = y & 0xFF, blue = high bits of x and y.
    static std::uint32_t patternPixel(int x, int y);
    void paintRootPattern();
    // The root's background from the screen's own pixel values, for bits no 8-bit colour holds.
    void paintRootNative(const std::function<unsigned long(int x, int y)>& pixelAt);
    int depth() const;

    // The part off the screen comes back as 0.
    Image grabRoot(int x, int y, int w, int h);
    // The screen's own pixel values, as its visual stores them.
    Image grabRootNative(int x, int y, int w, int h);
    // The screen's own pixel for a 0x00RRGGBB colour, and for one of 16 bits a channel.
    unsigned long nativePixel(std::uint32_t rgb) const;
    unsigned long nativePixel16(std::uint16_t r, std::uint16_t g, std::uint16_t b) const;
    // What grabRoot reads back where that colour was painted: on a 16-bit screen the low bits
    // are gone. The tests' models speak in these colours.
    std::uint32_t shown(std::uint32_t rgb) const;
    // The same after an inverting draw flipped every bit of the screen's pixel.
    std::uint32_t shownInverted(std::uint32_t rgb) const;
    // The whole root pattern in those colours, made once for the screen's size.
    const Image& shownPattern() const;

    void movePointer(int x, int y);
    void buttonDown(int button = 1);
    void buttonUp(int button = 1);
    void click(int x, int y, int button = 1);
    // Keysym names as Xlib knows them: "F5", "space", "Return", "Alt_L".
    void keyTap(const char* keysymName, std::initializer_list<const char*> modifiers = {});
    // A key held down across other input, such as Ctrl over a wheel turn.
    void keyPress(const char* keysymName);
    void keyRelease(const char* keysymName);
    Point pointer();

    // A viewable match wins over an unmapped one; 0 if none.
    unsigned long findWindowByName(const std::string& prefix);
    std::string windowName(unsigned long w);
    Geometry geometry(unsigned long w);
    // The child of the root that holds w: the window manager's frame, or w itself.
    unsigned long topLevelOf(unsigned long w);
    // The mapped windows the window manager does not frame (menus, drop-down lists), top last.
    std::vector<unsigned long> overrideRedirectWindows();
    // The child of the root that shows at (x, y), what a click there reaches; 0 for the root.
    unsigned long topLevelAt(int x, int y);
    // That frame's outer edges, its border included.
    Geometry frameGeometry(unsigned long w);
    // The window manager's work area of the current desktop, else the whole screen.
    Geometry workArea();
    // A format-32 property of any type as numbers, and an atom list as names; empty if missing.
    std::vector<unsigned long> numbers(unsigned long w, const char* property);
    std::vector<std::string> atomNames(unsigned long w, const char* property);
    bool hasNetWmState(unsigned long w, const char* atomName);
    unsigned long activeWindow();
    // The window with the keyboard focus, as the server has it: also without EWMH (twm).
    unsigned long inputFocus();
    bool windowManagerRunning();
    // As it names itself in _NET_WM_NAME ("Openbox"); empty without an EWMH window manager.
    std::string windowManagerName();
    // A window's 32-bit CARDINAL property (_NET_WM_ICON), empty when it has none.
    std::vector<unsigned long> cardinals(unsigned long w, const char* property);
    // The root's RESOURCE_MANAGER text (what xrdb loads, e.g. "Xft.dpi: 192\n"); empty removes it.
    std::string resources();
    void setResources(const std::string& text);

    // As a frame's buttons would: through the window manager when there is one.
    void closeWindow(unsigned long w);
    void iconify(unsigned long w);  // needs a window manager
    void restore(unsigned long w);
    void resizeClient(unsigned long w, int width, int height);
    // As a window manager that ignores them: the window's size hints gone, its minimum with them.
    void dropSizeHints(unsigned long w);
    void moveWindow(unsigned long w, int x, int y);
    // As another client would: no window manager is asked.
    void unmapWindow(unsigned long w);
    void mapWindow(unsigned long w);
    void destroyWindow(unsigned long w);
    // As a pager does; the window manager unmaps the windows of the desktop left.
    void switchDesktop(int desktop);
    // Starts the running window manager again with --replace and its own arguments; the old one
    // hands over and exits. False when there is none to replace, it names no process, or the new
    // one does not come up.
    bool replaceWindowManager();
    // Kills the running window manager outright, as a crash would, and gives the command that
    // started it; false when there is none or it does not go.
    bool killWindowManager(std::vector<std::string>* command);
    // Starts it again from that command; true once it runs.
    bool restartWindowManager(const std::vector<std::string>& command);

    CursorImage cursorImage();
    std::string cursorName();  // empty if the cursor has none

    // Returns once the program owning top-level window w has handled every event sent to it
    // before this call: two window-manager pings, answered in turn, span a whole pass of its
    // event loop. False if it does not answer within the deadline.
    bool syncWith(unsigned long w, std::chrono::milliseconds deadline = std::chrono::seconds(10));

    // The only way tests wait: polls until true or the deadline, returns the last result.
    bool waitUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds deadline = std::chrono::seconds(10));

    int lastErrorCode() const;  // 0 when no X error has been seen
    void clearLastError();

private:
    Image grab(int x, int y, int w, int h, bool native);
    // The running window manager's arguments and, in *pid, its process; empty when unknown.
    std::vector<std::string> windowManagerCommand(long* pid);
    bool startWindowManager(std::vector<std::string> args, unsigned long previousCheck);
    unsigned long atom(const char* name) const;
    // A format-32 property of type `type` (any type when null).
    std::vector<unsigned long> longProperty(unsigned long w, const char* property, const char* type,
                                            long maxLongs = 1024);
    std::string stringProperty(unsigned long w, const char* property);
    void walkTree(unsigned long w, const std::string& prefix, unsigned long& found, unsigned long& fallback);
    void sendToRoot(unsigned long w, const char* messageType, std::initializer_list<long> data);
    void fakeKey(unsigned int keycode, bool down);
    unsigned int keycodeFor(const char* keysymName, bool& needsShift) const;

    _XDisplay* display_ = nullptr;
    unsigned long root_ = 0;
    int screen_ = 0;
    int lastError_ = 0;
    long pingSerial_ = 0;
    std::optional<ScreenChannels> channels_;  // the default visual's, known once the display is open
    mutable Image shownPattern_;
};

}  // namespace testx
