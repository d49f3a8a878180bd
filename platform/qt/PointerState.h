// The mouse capture and the current cursor, shared by every window of the program.
#pragma once

class QMouseEvent;
class QWidget;
struct WindowImpl;

namespace pointer {

// A mouse event reaches a window: its widget becomes the one the current cursor is shown on,
// unless a capture holds the pointer. Returns false when the event must wait, because a
// capture call is in progress; it is then posted to the widget again, for the event loop.
bool Arrive(QWidget* widget, QMouseEvent* event);

WindowImpl* Captor();
// Ends the capture at once if it no longer holds, or if it was the window's and the window has
// become unviewable.
void Recheck();
void CaptureLost(WindowImpl* w);

}  // namespace pointer
