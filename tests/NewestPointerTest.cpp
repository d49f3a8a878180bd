// X's pointer beside the one the cast's frames carry: whichever moved last wins, so a frame
// older than X's latest move never takes the focus back to where the pointer was.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/seam/NewestPointer.h"

namespace {

using desktoppixels::NewestPointer;
using desktoppixels::Point;
using desktoppixels::Stamped;

TEST(NewestPointer, WhicheverMovedLastIsWhereThePointerIs) {
    struct Step {
        Point x;                     // X's answer
        std::optional<Stamped> cast;  // the frames' latest
        long now;
        Point want;
    };
    struct Case {
        const char* why;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"no frame carries it: X's", {{{5, 6}, std::nullopt, 10, {5, 6}}, {{7, 6}, std::nullopt, 20, {7, 6}}}},
        {"X still (the pointer over another program's window): each newer frame's",
         {{{5, 6}, std::nullopt, 10, {5, 6}}, {{5, 6}, Stamped{{300, 40}, 15}, 20, {300, 40}},
          {{5, 6}, Stamped{{310, 44}, 25}, 30, {310, 44}}}},
        {"a drag: X heard a move the last frame does not show yet",
         {{{99, 50}, std::nullopt, 5, {99, 50}}, {{99, 50}, Stamped{{99, 50}, 10}, 12, {99, 50}},
          {{100, 50}, Stamped{{99, 50}, 10}, 20, {100, 50}}, {{100, 50}, Stamped{{99, 50}, 10}, 30, {100, 50}}}},
        {"then the frame that shows it, and later moves X does not hear",
         {{{100, 50}, Stamped{{99, 50}, 10}, 20, {100, 50}}, {{100, 50}, Stamped{{100, 50}, 25}, 30, {100, 50}},
          {{100, 50}, Stamped{{140, 80}, 35}, 40, {140, 80}}}},
        {"a frame from the same moment X's move was seen does not count as newer",
         {{{5, 6}, Stamped{{1, 1}, 10}, 10, {5, 6}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        NewestPointer pointer;
        for (const Step& s : c.steps) {
            Point got = pointer.Pick(s.x, s.cast, s.now);
            EXPECT_EQ(got.x, s.want.x) << "at " << s.now;
            EXPECT_EQ(got.y, s.want.y) << "at " << s.now;
        }
    }
}

}  // namespace
