// Two small X clients of the tests, each on a connection of its own, so that no other reader
// of events takes theirs first.
#pragma once

struct _XDisplay;

namespace testx {

// Counts how often a window is unmapped or destroyed from now on.
class UnmapWatch {
public:
    explicit UnmapWatch(unsigned long window);
    ~UnmapWatch();
    UnmapWatch(const UnmapWatch&) = delete;
    UnmapWatch& operator=(const UnmapWatch&) = delete;

    // Everything the server did before the call is counted.
    int count();

private:
    _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    int count_ = 0;
};

// A plain window that takes the keyboard focus while it lives, for keys that must go elsewhere.
class FocusWindow {
public:
    // Mapped at (x, y) and focused; throws std::runtime_error if either fails.
    FocusWindow(int x, int y, int width, int height);
    ~FocusWindow();
    FocusWindow(const FocusWindow&) = delete;
    FocusWindow& operator=(const FocusWindow&) = delete;

    unsigned long id() const { return window_; }
    bool hasFocus();

private:
    _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
};

}  // namespace testx
