// The headless Wayland desktop of scripts/with-wayland (sway) or scripts/with-gnome (mutter) as
// a user and a second program see it: its background picture, its windows placed by the
// compositor, its seat's pointer, and the screen as the compositor shows it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/Image.h"
#include "tests/support/LineChild.h"
#include "tests/support/VirtualPointer.h"
#include "tests/support/XSession.h"

namespace testx {

class WaylandDesktop {
public:
    static constexpr int kWidth = 1280, kHeight = 1024;  // the bed's first output

    struct Monitor {
        int x = 0, y = 0;               // where it lies on the X screen
        int width = 0, height = 0;      // in the monitor's own pixels
        double scale = 1;
        int xWidth = 0, xHeight = 0;    // its size on the X screen: mutter lays out pixels, sway
                                        // logical pixels (its own divided by its scale)
    };

    // Throws std::runtime_error when not inside the Wayland bed.
    WaylandDesktop();
    ~WaylandDesktop();
    WaylandDesktop(const WaylandDesktop&) = delete;
    WaylandDesktop& operator=(const WaylandDesktop&) = delete;

    // Puts XSession::patternPixel's picture behind every window, pixel for pixel, and waits
    // until the screen shows it.
    void showPatternBackground();
    // One more output at (x, y) of the desktop, of width x height pixels at the scale given, with
    // the same picture behind its windows: each of its pixels that of (x, y) plus the pixel's
    // place on the output, its coordinates among the desktop's pixels. Returns its name.
    std::string addOutput(int x, int y, int width, int height, int scale = 1);
    // The compositor keeps a headless output it was told to disable, so the output stays on the
    // desktop until the next addOutput takes it again: tests that add one come last.
    void giveBackOutput(const std::string& name);

    // Places an X window's client area at (x, y): sway keeps floating X windows centred and
    // ignores the position they ask for, and mutter puts its title bar above the client.
    void moveWindow(unsigned long window, int x, int y);

    bool isGnome() const { return static_cast<bool>(remote_); }
    // Where each monitor lies on the desktop, the first the primary.
    std::vector<Monitor> monitors() const;

    // The seat's pointer, through the compositor's input path; over Wayland surfaces X does
    // not see these moves unless a button went down over an X window.
    void movePointer(int x, int y);
    void press();
    void release();

    // The bed's services as scripts/with-wayland's bed control changes them: "chooser-delay 7",
    // "stop-backend", "start-pipewire" and so on. Throws when the bed cannot.
    void control(const std::string& args);

    // What the screen shows now, without the pointer: X cannot read the screen here, so tests
    // look at the magnifier's window this way too. On sway through grim: a screen-cast stream
    // would not do there, since a frame waits for the next repaint and the last change can stay
    // unsent for as long as nothing else moves. On mutter from its own screen cast's latest
    // frames, which it sends after every repaint; what lies on no monitor is black.
    Image area(int x, int y, int width, int height);
    Image screen() { return area(0, 0, kWidth, kHeight); }
    // An output's own pixels, as many as its mode has.
    Image outputPixels(const std::string& output);

private:
    void startRemote();
    void moveGnomeWindow(unsigned long window, int x, int y);
    void showPattern(const std::string& output, int x0, int y0, int width, int height);
    std::vector<std::string> outputs();

    std::unique_ptr<VirtualPointer> pointer_;  // sway
    std::unique_ptr<LineChild> remote_;        // mutter: input and frames
    std::unique_ptr<LineChild> pattern_;       // mutter: the background's windows
    std::vector<Monitor> monitors_;
    Point extent_{kWidth, kHeight};  // of all outputs together
    std::vector<std::string> spare_;  // outputs given back
    std::string dir_;
};

}  // namespace testx
