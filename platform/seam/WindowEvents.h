// What happens to the program's windows at the hands of other clients (the window manager, a
// pager, a tool that closes windows), seen on the layer's own X connection. Qt does not report
// these, and a pointer grab ends without a word when its window becomes unviewable.
#pragma once

#include <vector>

namespace windowevents {

enum class Kind {
    Unmapped,   // the window or one of its ancestors was unmapped: a grab on it has ended
    Changed,    // reparented or its visibility changed: look again
    Destroyed,  // the window itself is gone
    Covered,    // another program's managed window was stacked over part of it
};

struct Event {
    unsigned long window;  // the window passed to Watch
    Kind kind;
};

// Watches the window and every ancestor below the root; ancestors are found again on each
// change, since window managers come, go and reparent.
void Watch(unsigned long window);
void Unwatch(unsigned long window);
// The connection's descriptor, readable when events may be waiting.
int ConnectionFd();
// The events that arrived since the last call, oldest first.
std::vector<Event> Take();
// The same, for a look whenever the event loop goes idle: it reads the connection only when a
// call since the last look may have read events off it; what arrives later makes the
// descriptor readable.
std::vector<Event> TakeRead();
// Whether windows that the frame's repair made repaint have painted since the screen was last
// read: a copy holding their areas may show only their background, and is to be taken again.
bool RepairedRepainted();
// Whether the window exists and is viewable now.
bool Viewable(unsigned long window);

}  // namespace windowevents
