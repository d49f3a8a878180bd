// Other clients at work on the screen: a client that fills rectangles over whatever is there
// and maps, moves and unmaps plain windows. Seeded, so a failing sequence can be replayed.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "tests/support/ScreenModel.h"

struct _XDisplay;

namespace testx {

class Scribbler {
public:
    // Opens its own connection to $DISPLAY; throws std::runtime_error if it cannot.
    explicit Scribbler(unsigned seed);
    ~Scribbler();
    Scribbler(const Scribbler&) = delete;
    Scribbler& operator=(const Scribbler&) = delete;

    // One random deed inside `near` (and a little around it), done when this returns.
    void act(const Area& near);
    void fillRect(const Area& r, std::uint32_t rgb);
    // A plain window mapped over r, above everything, until clear().
    void cover(const Area& r, std::uint32_t rgb);
    // Unmaps and destroys every window it made.
    void clear();

private:
    struct Win {
        unsigned long id;
        bool mapped;
    };
    Area around(const Area& near);
    unsigned long newWindow(const Area& r, std::uint32_t rgb);

    _XDisplay* display_ = nullptr;
    unsigned long root_ = 0;
    void* gc_ = nullptr;
    std::mt19937 rng_;
    std::vector<Win> windows_;
};

}  // namespace testx
