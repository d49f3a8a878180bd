/*
 * Takes the manager selection on its own X connection and, at each request to it, copies what the
 * clipboard offers. The constructor fills the Connection before it starts the thread; from then on
 * only that thread uses the connection, until the destructor has joined it. In run(), a request
 * leads to one fetch for the list of targets, then one for each target kept, and the answer goes
 * out last. The waiting is done in next(), which watches the stop flag. The finished map is the
 * one thing handed to other threads, under the mutex.
 */
#include "tests/support/ClipboardManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace testx {
namespace {

using Clock = std::chrono::steady_clock;
// Counted once for each fetch, so all the INCR pieces of one target share these ten seconds, while
// three slow targets could take thirty.
constexpr auto kFetchDeadline = std::chrono::seconds(10);

}  // namespace

struct ClipboardManager::Connection {
    Display* display = nullptr;
    Window window = 0;
    Atom manager = 0, clipboard = 0, targets = 0, incr = 0, property = 0;

    // The next event, or false at the deadline.
    bool next(XEvent* e, Clock::time_point deadline, const std::atomic<bool>& stop) {
        // XPending comes before the poll because events Xlib has already queued no longer make the
        // socket readable. It also flushes the output, which is what sends fetch's conversion
        // request. The 20 ms slices bound how long a stop goes unnoticed.
        while (!XPending(display)) {
            if (stop || Clock::now() >= deadline) return false;
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            poll(&fd, 1, 20);
        }
        XNextEvent(display, e);
        return true;
    }

    // One target of the clipboard, in one piece or by INCR; false when refused or late.
    bool fetch(Atom target, Time time, std::string* out, const std::atomic<bool>& stop) {
        Clock::time_point deadline = Clock::now() + kFetchDeadline;
        XConvertSelection(display, clipboard, target, property, window, time);
        XEvent e;
        do {
            // The owner's write of the property raises a PropertyNotify ahead of the
            // SelectionNotify; it is passed over here.
            if (!next(&e, deadline, stop)) return false;
        } while (e.type != SelectionNotify);
        if (e.xselection.property == None) return false;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // The length counts 32-bit units, so 1 << 26 allows 256 MiB. Reading with delete set also
        // drives INCR: the owner sends the next piece once the property is gone.
        XGetWindowProperty(display, window, property, 0, 1 << 26, True, AnyPropertyType, &type, &format, &count,
                           &after, &data);
        auto append = [&] {
            // Format 32 comes as longs, whatever their size.
            std::size_t unit = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
            // The count is in items: three atoms in format 32 take 24 bytes where a long has 8.
            // run() relies on this layout when it reads the target list back as longs.
            out->append(reinterpret_cast<char*>(data), count * unit);
            XFree(data);
        };
        if (type != incr) {
            append();
            return true;
        }
        XFree(data);
        for (;;) {
            if (!next(&e, deadline, stop)) return false;
            // Our own deletions raise PropertyNotify too, with the state PropertyDelete; only a
            // new value carries a piece.
            if (e.type != PropertyNotify || e.xproperty.atom != property || e.xproperty.state != PropertyNewValue)
                continue;
            XGetWindowProperty(display, window, property, 0, 1 << 26, True, AnyPropertyType, &type, &format, &count,
                               &after, &data);
            // A piece of length zero ends the transfer.
            if (count == 0) {
                XFree(data);
                return true;
            }
            append();
        }
    }
};

ClipboardManager::ClipboardManager() : connection_(std::make_unique<Connection>()) {
    Connection& c = *connection_;
    c.display = XOpenDisplay(nullptr);
    if (!c.display) throw std::runtime_error("ClipboardManager: cannot open the display");
    c.window = XCreateSimpleWindow(c.display, DefaultRootWindow(c.display), 0, 0, 1, 1, 0, 0, 0);
    // The INCR pieces are announced by PropertyNotify, which needs this mask; selection events
    // arrive without one.
    XSelectInput(c.display, c.window, PropertyChangeMask);
    c.manager = XInternAtom(c.display, "CLIPBOARD_MANAGER", False);
    c.clipboard = XInternAtom(c.display, "CLIPBOARD", False);
    c.targets = XInternAtom(c.display, "TARGETS", False);
    c.incr = XInternAtom(c.display, "INCR", False);
    c.property = XInternAtom(c.display, "ORBISK_TEST_MANAGER", False);
    XSetSelectionOwner(c.display, c.manager, c.window, CurrentTime);
    // Setting the owner reports nothing back, so the owner is asked for.
    if (XGetSelectionOwner(c.display, c.manager) != c.window) {
        XCloseDisplay(c.display);
        throw std::runtime_error("ClipboardManager: another one runs");
    }
    // Last, so that the thread finds every atom set and a throw above leaves no thread to join.
    thread_ = std::thread([this] { run(); });
}

ClipboardManager::~ClipboardManager() {
    stop_ = true;
    thread_.join();
    XCloseDisplay(connection_->display);
}

std::map<std::string, std::string> ClipboardManager::saved() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return saved_;
}

void ClipboardManager::run() {
    Connection& c = *connection_;
    const std::vector<std::string> protocol = {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS"};
    while (!stop_) {
        XEvent e;
        if (!c.next(&e, Clock::now() + std::chrono::milliseconds(100), stop_)) continue;
        if (e.type != SelectionRequest || e.xselectionrequest.selection != c.manager) continue;
        XSelectionRequestEvent request = e.xselectionrequest;
        std::map<std::string, std::string> taken;
        std::string list;
        if (c.fetch(c.targets, request.time, &list, stop_)) {
            const long* atoms = reinterpret_cast<const long*>(list.data());
            for (std::size_t i = 0; i < list.size() / sizeof(long); ++i) {
                char* name = XGetAtomName(c.display, static_cast<Atom>(atoms[i]));
                std::string target = name ? name : "";
                if (name) XFree(name);
                std::string bytes;
                // The protocol's own targets hold no clipboard data and are not asked for. A
                // target that is refused or late is left out of the map.
                if (std::find(protocol.begin(), protocol.end(), target) == protocol.end() &&
                    c.fetch(static_cast<Atom>(atoms[i]), request.time, &bytes, stop_))
                    taken[target] = bytes;
            }
        }
        {
            // Stored before the answer is sent, so whoever has seen the answer finds this hand-off
            // in saved(). When the target list was refused, an empty map replaces the former one.
            std::lock_guard<std::mutex> lock(mutex_);
            saved_ = taken;
        }
        XSelectionEvent done{};
        done.type = SelectionNotify;
        done.display = c.display;
        done.requestor = request.requestor;
        done.selection = request.selection;
        done.target = request.target;
        done.property = request.property;
        done.time = request.time;
        // With an event mask of 0 the event goes to the client that created the requestor window.
        XSendEvent(c.display, request.requestor, False, 0, reinterpret_cast<XEvent*>(&done));
        XFlush(c.display);
    }
}

}  // namespace testx
