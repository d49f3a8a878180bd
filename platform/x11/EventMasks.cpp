/*
 * Counts, per window, how many holders want each event bit, and gives the server the union of the
 * held bits. Add and Remove feed one shared list with +1 or -1, and XSelectInput is called only
 * when the union changes. Each Remove should therefore pass the same bits as its Add.
 */
#include "platform/x11/EventMasks.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/x11/XConnection.h"

namespace eventmask {
namespace {

// Every bit of an event mask, OwnerGrabButtonMask the highest.
constexpr int kBits = 25;

struct Selection {
    Window window = 0;
    std::array<int, kBits> holders{};

    long Mask() const {
        long mask = NoEventMask;
        for (int bit = 0; bit < kBits; ++bit)
            if (holders[static_cast<std::size_t>(bit)] > 0) mask |= 1L << bit;
        return mask;
    }
};

class Selections {
public:
    void Change(Window window, long bits, int by) {
        Display* dpy = xconn::Dpy();
        if (!dpy || !window || !bits) return;
        auto it = std::find_if(m_list.begin(), m_list.end(), [window](const Selection& s) { return s.window == window; });
        if (it == m_list.end()) {
            // Taking bits from a window with no entry does nothing.
            if (by < 0) return;
            it = m_list.insert(m_list.end(), Selection{window, {}});
        }
        // Two Adds of one bit bring its count to 2; a single Remove leaves 1, so before equals
        // after and no request goes out.
        long before = it->Mask();
        for (int bit = 0; bit < kBits; ++bit)
            if (bits & (1L << bit)) it->holders[static_cast<std::size_t>(bit)] = std::max(0, it->holders[static_cast<std::size_t>(bit)] + by);
        long after = it->Mask();
        // The erase invalidates `it`, so `after` is worked out first.
        if (after == NoEventMask) m_list.erase(it);
        // A window destroyed meanwhile gives BadWindow, which the error handler swallows.
        if (after != before) XSelectInput(dpy, window, after);
    }

private:
    std::vector<Selection> m_list;
};

Selections& TheSelections() {
    static Selections selections;
    return selections;
}

}  // namespace

void Add(Window window, long bits) { TheSelections().Change(window, bits, +1); }

void Remove(Window window, long bits) { TheSelections().Change(window, bits, -1); }

}  // namespace eventmask
