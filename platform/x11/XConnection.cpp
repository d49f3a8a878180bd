#include "platform/x11/XConnection.h"

#include <X11/extensions/Xrandr.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/Trace.h"
#include "platform/x11/BackendState.h"

namespace xconn {

struct Connection {
    // The requests whose failure changes what the user sees: a screen read lost, a picture not
    // put. MIT-SHM's are told by the extension's opcode and their minor number.
    struct Seen {
        int shmOpcode = 0;
        std::vector<unsigned> kinds;  // request, minor and error of those already told
    };

    Display* dpy = nullptr;
    bool shm = false;
    bool randr = false;
    int randrEventBase = 0;
    unsigned long errors = 0;
    unsigned long replied = 0;        // the last request the noted reply answered
    unsigned long eventsReplied = 0;  // the same, for looks at the events in this handler
    unsigned long flushedAt = 0;      // the next request at the last flush
    bool readOutside = false;
    void (*onLost)() = nullptr;
    Seen seen;
    std::chrono::steady_clock::time_point lastLook{};
};

namespace {

Connection& C() { return x11backend::Part(&x11backend::State::connection); }

const char* VisibleRequest(const XErrorEvent& e) {
    constexpr int kCopyArea = 62, kPutImage = 72, kGetImage = 73, kShmPutImage = 3, kShmGetImage = 4;
    switch (e.request_code) {
        case kCopyArea: return "CopyArea";
        case kPutImage: return "PutImage";
        case kGetImage: return "GetImage";
    }
    if (C().seen.shmOpcode && e.request_code == C().seen.shmOpcode) {
        if (e.minor_code == kShmPutImage) return "MIT-SHM PutImage";
        if (e.minor_code == kShmGetImage) return "MIT-SHM GetImage";
    }
    return nullptr;
}

// One line on standard error for each kind, so that a report can say what went wrong; the trace
// keeps every one.
void TellOnce(Display* dpy, const XErrorEvent& e) {
    const char* request = VisibleRequest(e);
    if (!request) return;
    unsigned kind = (static_cast<unsigned>(e.request_code) << 16) | (static_cast<unsigned>(e.minor_code) << 8) | e.error_code;
    if (std::find(C().seen.kinds.begin(), C().seen.kinds.end(), kind) != C().seen.kinds.end()) return;
    C().seen.kinds.push_back(kind);
    // Looked up in Xlib's own tables: no request goes to the server from inside the handler.
    char what[128] = "";
    XGetErrorText(dpy, e.error_code, what, sizeof what);
    std::fprintf(stderr, "orbisk: the X server refused %s (request %d.%d) on resource 0x%lx: %s; the picture may be wrong\n",
                 request, e.request_code, e.minor_code, e.resourceid, what);
}

// Carried on, but not silently: the trace names the request, the error and the resource.
int RecordError(Display* dpy, XErrorEvent* e) {
    ++C().errors;
    trace::Event("xerror", {static_cast<long>(e->request_code), static_cast<long>(e->minor_code),
                            static_cast<long>(e->error_code), static_cast<long>(e->resourceid)});
    TellOnce(dpy, *e);
    return 0;
}

// Looking costs system calls (a search of the queue that finds nothing goes on to read the
// socket and flush), and the screen size is asked for several times a frame; a change of
// display settings can wait this long to be seen. The window watch takes it sooner, whenever
// the event loop goes idle.
constexpr auto kScreenLookInterval = std::chrono::milliseconds(100);

// Xlib keeps the screen size it was told at connection; a RandR change reaches it only through
// the event. Only those events are taken here: the window watch reads the others from the same
// queue. Reading never blocks.
void TakeScreenChanges() {
    if (!C().dpy || !C().randr) return;
    auto now = std::chrono::steady_clock::now();
    if (now - C().lastLook < kScreenLookInterval) return;
    C().lastLook = now;
    // A search that finds nothing reads and flushes again: with nothing queued, none is made.
    if (XEventsQueued(C().dpy, QueuedAfterReading) == 0) return;
    XEvent e;
    while (XCheckTypedEvent(C().dpy, C().randrEventBase + RRScreenChangeNotify, &e)) TakeScreenEvent(e);
}

// A lost connection cannot be carried on; leave without a core dump. Nothing more goes to
// ours: what must be saved is saved, then the program ends. Another's (the toolkit's, whose
// Xlib display shares these handlers) ends it as the toolkit would, through the exit handlers.
int ConnectionLost(Display* dpy) {
    static bool lost = false;
    if (lost) _exit(1);
    lost = true;
    if (dpy != C().dpy) std::exit(1);
    C().dpy = nullptr;
    if (C().onLost) C().onLost();
    _exit(1);
}

void SetHandlers() {
    XSetErrorHandler(RecordError);
    XSetIOErrorHandler(ConnectionLost);
}

bool Connect() {
    C().dpy = XOpenDisplay(nullptr);
    if (!C().dpy) return false;
    SetHandlers();
    return true;
}

}  // namespace

bool TakeScreenEvent(XEvent& e) {
    if (!C().randr || e.type != C().randrEventBase + RRScreenChangeNotify) return false;
    XRRUpdateConfiguration(&e);
    trace::Event("screen", {DisplayWidth(C().dpy, DefaultScreen(C().dpy)), DisplayHeight(C().dpy, DefaultScreen(C().dpy))});
    return true;
}

bool Open() {
    if (C().dpy) return true;
    if (!Connect()) return false;
    C().shm = XShmQueryExtension(C().dpy);
    int event = 0, error = 0;
    if (C().shm) XQueryExtension(C().dpy, "MIT-SHM", &C().seen.shmOpcode, &event, &error);
    int randrErrorBase = 0;
    C().randr = XRRQueryExtension(C().dpy, &C().randrEventBase, &randrErrorBase);
    if (C().randr) XRRSelectInput(C().dpy, DefaultRootWindow(C().dpy), RRScreenChangeNotifyMask);
    return true;
}

void Refused(int errorCode, int majorCode, int minorCode, unsigned long resource) {
    if (!C().dpy) return;
    XErrorEvent e{};
    e.display = C().dpy;
    e.error_code = static_cast<unsigned char>(errorCode);
    e.request_code = static_cast<unsigned char>(majorCode);
    e.minor_code = static_cast<unsigned char>(minorCode);
    e.resourceid = resource;
    RecordError(C().dpy, &e);
}

void SetLostHandler(void (*handler)()) {
    C().onLost = handler;
    // Xlib's handlers are the process's, and Qt sets its own as it starts.
    SetHandlers();
}

bool Reopen() {
    if (!Connect()) return false;
    // Only the core protocol from here: the extensions' state belonged to the dead connection.
    C().shm = false;
    C().randr = false;
    return true;
}

Display* Dpy() { return C().dpy; }
Window Root() { return DefaultRootWindow(C().dpy); }
int ScreenWidth() {
    TakeScreenChanges();
    return DisplayWidth(C().dpy, DefaultScreen(C().dpy));
}
int ScreenHeight() {
    TakeScreenChanges();
    return DisplayHeight(C().dpy, DefaultScreen(C().dpy));
}
bool OnScreen(const PixelRect& r) {
    return r.x >= 0 && r.y >= 0 && r.x + r.width <= ScreenWidth() && r.y + r.height <= ScreenHeight();
}
Visual* RootVisual() { return DefaultVisual(C().dpy, DefaultScreen(C().dpy)); }
int RootDepth() { return DefaultDepth(C().dpy, DefaultScreen(C().dpy)); }
bool HasShm() { return C().shm; }
void DisableShm() { C().shm = false; }

const PixelFormat& ScreenFormat() {
    static const PixelFormat format = [] {
        Visual* v = RootVisual();
        return PixelFormat(static_cast<std::uint32_t>(v->red_mask), static_cast<std::uint32_t>(v->green_mask),
                           static_cast<std::uint32_t>(v->blue_mask));
    }();
    return format;
}

int ScreenBitsPerPixel() {
    static const int bits = [] {
        int count = 0;
        XPixmapFormatValues* formats = XListPixmapFormats(C().dpy, &count);
        int found = 0;
        for (int i = 0; i < count; ++i)
            if (formats[i].depth == RootDepth()) found = formats[i].bits_per_pixel;
        if (formats) XFree(formats);
        return found;
    }();
    return bits;
}

bool IsDirect32() {
    static const bool direct = ScreenFormat().Identity() && ScreenBitsPerPixel() == 32 &&
                               ImageByteOrder(C().dpy) == (std::endian::native == std::endian::little ? LSBFirst : MSBFirst);
    return direct;
}

const char* WhyUnsupported() {
    int cls = RootVisual()->c_class;
    // Colour-mapped screens (8 bits and less) get no painting from the widget toolkit either.
    if (cls != TrueColor && cls != DirectColor) return "its visual is colour-mapped, not TrueColor or DirectColor";
    if (!ScreenFormat().Valid()) return "its visual's colour masks are not contiguous channels";
    if (ScreenBitsPerPixel() != 16 && ScreenBitsPerPixel() != 32) return "its pixels are neither 16 nor 32 bits wide";
    return "";
}

void NoteReply() {
    C().replied = C().eventsReplied = C().dpy ? NextRequest(C().dpy) - 1 : 0;
    // Waiting for it sent everything before.
    C().flushedAt = C().replied + 1;
}

bool Synced() { return C().dpy && C().replied && NextRequest(C().dpy) - 1 == C().replied; }

void ForgetReply() { C().replied = 0; }

void EndHandler() { C().replied = C().eventsReplied = 0; }

void NoteReadOutsideXlib() { C().readOutside = true; }

bool ReadOutsideXlib() { return std::exchange(C().readOutside, false); }

bool NextEvent(int type, XEvent* event) {
    if (!C().dpy) return false;
    // A look at an empty queue that finds nothing would go on to read the socket: a system call.
    bool replied = C().eventsReplied && NextRequest(C().dpy) - 1 == C().eventsReplied;
    if (replied && XEventsQueued(C().dpy, QueuedAlready) == 0) return false;
    return XCheckTypedEvent(C().dpy, type, event);
}

void Flush() {
    if (!C().dpy || NextRequest(C().dpy) == C().flushedAt) return;
    XFlush(C().dpy);
    C().flushedAt = NextRequest(C().dpy);
}

unsigned long ErrorCount() { return C().errors; }

}  // namespace xconn

void x11backend::Free(xconn::Connection* part) { delete part; }
