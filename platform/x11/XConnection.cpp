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

namespace xconn {
namespace {

Display* g_dpy = nullptr;
bool g_shm = false;
bool g_randr = false;
int g_randrEventBase = 0;
unsigned long g_errors = 0;
unsigned long g_replied = 0;  // the last request the noted reply answered
unsigned long g_eventsReplied = 0;  // the same, for looks at the events in this handler
unsigned long g_flushedAt = 0;  // the next request at the last flush
bool g_readOutside = false;
void (*g_onLost)() = nullptr;

// The requests whose failure changes what the user sees: a screen read lost, a picture not put.
// MIT-SHM's are told by the extension's opcode and their minor number.
struct Seen {
    int shmOpcode = 0;
    std::vector<unsigned> kinds;  // request, minor and error of those already told
};
Seen g_seen;

const char* VisibleRequest(const XErrorEvent& e) {
    constexpr int kCopyArea = 62, kPutImage = 72, kGetImage = 73, kShmPutImage = 3, kShmGetImage = 4;
    switch (e.request_code) {
        case kCopyArea: return "CopyArea";
        case kPutImage: return "PutImage";
        case kGetImage: return "GetImage";
    }
    if (g_seen.shmOpcode && e.request_code == g_seen.shmOpcode) {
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
    if (std::find(g_seen.kinds.begin(), g_seen.kinds.end(), kind) != g_seen.kinds.end()) return;
    g_seen.kinds.push_back(kind);
    // Looked up in Xlib's own tables: no request goes to the server from inside the handler.
    char what[128] = "";
    XGetErrorText(dpy, e.error_code, what, sizeof what);
    std::fprintf(stderr, "orbisk: the X server refused %s (request %d.%d) on resource 0x%lx: %s; the picture may be wrong\n",
                 request, e.request_code, e.minor_code, e.resourceid, what);
}

// Carried on, but not silently: the trace names the request, the error and the resource.
int RecordError(Display* dpy, XErrorEvent* e) {
    ++g_errors;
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
std::chrono::steady_clock::time_point g_lastLook{};

// Xlib keeps the screen size it was told at connection; a RandR change reaches it only through
// the event. Only those events are taken here: the window watch reads the others from the same
// queue. Reading never blocks.
void TakeScreenChanges() {
    if (!g_dpy || !g_randr) return;
    auto now = std::chrono::steady_clock::now();
    if (now - g_lastLook < kScreenLookInterval) return;
    g_lastLook = now;
    // A search that finds nothing reads and flushes again: with nothing queued, none is made.
    if (XEventsQueued(g_dpy, QueuedAfterReading) == 0) return;
    XEvent e;
    while (XCheckTypedEvent(g_dpy, g_randrEventBase + RRScreenChangeNotify, &e)) TakeScreenEvent(e);
}

// A lost connection cannot be carried on; leave without a core dump. Nothing more goes to
// ours: what must be saved is saved, then the program ends. Another's (the toolkit's, whose
// Xlib display shares these handlers) ends it as the toolkit would, through the exit handlers.
int ConnectionLost(Display* dpy) {
    static bool lost = false;
    if (lost) _exit(1);
    lost = true;
    if (dpy != g_dpy) std::exit(1);
    g_dpy = nullptr;
    if (g_onLost) g_onLost();
    _exit(1);
}

void SetHandlers() {
    XSetErrorHandler(RecordError);
    XSetIOErrorHandler(ConnectionLost);
}

bool Connect() {
    g_dpy = XOpenDisplay(nullptr);
    if (!g_dpy) return false;
    SetHandlers();
    return true;
}

}  // namespace

bool TakeScreenEvent(XEvent& e) {
    if (!g_randr || e.type != g_randrEventBase + RRScreenChangeNotify) return false;
    XRRUpdateConfiguration(&e);
    trace::Event("screen", {DisplayWidth(g_dpy, DefaultScreen(g_dpy)), DisplayHeight(g_dpy, DefaultScreen(g_dpy))});
    return true;
}

bool Open() {
    if (g_dpy) return true;
    if (!Connect()) return false;
    g_shm = XShmQueryExtension(g_dpy);
    int event = 0, error = 0;
    if (g_shm) XQueryExtension(g_dpy, "MIT-SHM", &g_seen.shmOpcode, &event, &error);
    int randrErrorBase = 0;
    g_randr = XRRQueryExtension(g_dpy, &g_randrEventBase, &randrErrorBase);
    if (g_randr) XRRSelectInput(g_dpy, DefaultRootWindow(g_dpy), RRScreenChangeNotifyMask);
    return true;
}

void Refused(int errorCode, int majorCode, int minorCode, unsigned long resource) {
    if (!g_dpy) return;
    XErrorEvent e{};
    e.display = g_dpy;
    e.error_code = static_cast<unsigned char>(errorCode);
    e.request_code = static_cast<unsigned char>(majorCode);
    e.minor_code = static_cast<unsigned char>(minorCode);
    e.resourceid = resource;
    RecordError(g_dpy, &e);
}

void SetLostHandler(void (*handler)()) {
    g_onLost = handler;
    // Xlib's handlers are the process's, and Qt sets its own as it starts.
    SetHandlers();
}

bool Reopen() {
    if (!Connect()) return false;
    // Only the core protocol from here: the extensions' state belonged to the dead connection.
    g_shm = false;
    g_randr = false;
    return true;
}

Display* Dpy() { return g_dpy; }
Window Root() { return DefaultRootWindow(g_dpy); }
int ScreenWidth() {
    TakeScreenChanges();
    return DisplayWidth(g_dpy, DefaultScreen(g_dpy));
}
int ScreenHeight() {
    TakeScreenChanges();
    return DisplayHeight(g_dpy, DefaultScreen(g_dpy));
}
Visual* RootVisual() { return DefaultVisual(g_dpy, DefaultScreen(g_dpy)); }
int RootDepth() { return DefaultDepth(g_dpy, DefaultScreen(g_dpy)); }
bool HasShm() { return g_shm; }
void DisableShm() { g_shm = false; }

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
        XPixmapFormatValues* formats = XListPixmapFormats(g_dpy, &count);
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
                               ImageByteOrder(g_dpy) == (std::endian::native == std::endian::little ? LSBFirst : MSBFirst);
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
    g_replied = g_eventsReplied = g_dpy ? NextRequest(g_dpy) - 1 : 0;
    // Waiting for it sent everything before.
    g_flushedAt = g_replied + 1;
}

bool Synced() { return g_dpy && g_replied && NextRequest(g_dpy) - 1 == g_replied; }

void ForgetReply() { g_replied = 0; }

void EndHandler() { g_replied = g_eventsReplied = 0; }

void NoteReadOutsideXlib() { g_readOutside = true; }

bool ReadOutsideXlib() { return std::exchange(g_readOutside, false); }

bool NextEvent(int type, XEvent* event) {
    if (!g_dpy) return false;
    // A look at an empty queue that finds nothing would go on to read the socket: a system call.
    bool replied = g_eventsReplied && NextRequest(g_dpy) - 1 == g_eventsReplied;
    if (replied && XEventsQueued(g_dpy, QueuedAlready) == 0) return false;
    return XCheckTypedEvent(g_dpy, type, event);
}

void Flush() {
    if (!g_dpy || NextRequest(g_dpy) == g_flushedAt) return;
    XFlush(g_dpy);
    g_flushedAt = NextRequest(g_dpy);
}

unsigned long ErrorCount() { return g_errors; }

}  // namespace xconn
