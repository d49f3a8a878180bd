// Where the pointer is, when X and a cast's frames disagree: the one that saw it move last.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/seam/PointerTrail.h"

namespace {

using pointertrail::Sighting;

struct Seen {
    bool fromX;
    int x, y;
    std::int64_t at;
};

struct Case {
    const char* what;
    std::vector<Seen> seen;
    int x, y;
};

TEST(PointerTrailTest, TheSourceThatSawThePointerMoveLastTellsWhereItIs) {
    const Case cases[] = {
        // A drag's last jiggle: the frame that showed 601 came before X heard the move to 600.
        {"a frame from before the last move", {{true, 601, 500, 10}, {false, 601, 500, 12}, {true, 600, 500, 15}}, 600, 500},
        {"a late frame that repeats where the pointer was",
         {{false, 601, 500, 10}, {true, 600, 500, 15}, {false, 601, 500, 20}, {true, 600, 500, 25}}, 600, 500},
        // Over the desktop's own windows X keeps telling the last place it saw.
        {"frames that saw it move since X did",
         {{true, 100, 100, 1}, {false, 700, 300, 5}, {true, 100, 100, 6}, {false, 710, 300, 8}, {true, 100, 100, 9}}, 710, 300},
        {"frames that catch up with X", {{true, 600, 500, 10}, {false, 601, 500, 12}, {false, 600, 500, 14}}, 600, 500},
        {"no frame carried it", {{true, 42, 43, 1}}, 42, 43},
        {"X never asked", {{false, 7, 8, 1}}, 7, 8},
        {"both moved at once", {{false, 5, 5, 3}, {true, 6, 6, 3}}, 6, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sighting x, frames;
        for (const Seen& s : c.seen) pointertrail::See(s.fromX ? &x : &frames, s.x, s.y, s.at);
        const Sighting& at = pointertrail::Fresher(x, frames);
        EXPECT_TRUE(at.known);
        EXPECT_EQ(std::to_string(at.x) + "," + std::to_string(at.y), std::to_string(c.x) + "," + std::to_string(c.y));
    }
}

}  // namespace
