// The ports' thinker walk on real saves: every map object and special
// found, the list ending where an independent walk of the same bytes ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "savegame/savegame.hpp"
#include "savegame/thinker_walk.hpp"

namespace talviron {
namespace {

struct WalkCase {
    const char* fixture;
    std::int64_t chainStart;
    std::size_t mobjs;
    int specials;
    std::int64_t listEnd;
};

// MAP01, Woof!: 104 objects, then 198 sound targets (the shots save has 18
// set to the player's number 1), then 1 strobe, 2 fire flickers, 9 glows, 3
// scrollers. DSDA-Doom: the same thinkers in one list. The MAP07 copies
// hold every special each port saves (tests/fixtures/README.md).
const WalkCase Walks[] = {
    {"woof-map01.dsg", 33794, 104, 15, 59015},
    {"woof-map01-shots.dsg", 33794, 104, 15, 59015},
    {"woof109-map01-cheats.dsg", 33810, 104, 15, 59031},
    {"dsda21-map01.dsg", 45308, 104, 15, 86499},
    {"dsda2-map01-cheats.dsg", 45326, 104, 15, 86517},
    {"woof202-map07-thinkers-a.dsg", 16116, 56, 35, 30960},
    {"woof-map07-thinkers-b.dsg", 16096, 56, 27, 30452},
    {"dsda9-map07-thinkers-a.dsg", 21496, 56, 35, 45939},
    {"dsda21-map07-thinkers-b.dsg", 21478, 56, 27, 45177},
    // The current releases; the numbers are thinkerwalk.py's on the same
    // files (the world's size from the map's WAD).
    {"woof15-map01.dsg", 33794, 104, 15, 59015},
    {"woof14-map01.dsg", 33798, 104, 15, 59019},
    {"nugget-map01.dsg", 33842, 104, 15, 61143},
    {"woof15-map07-thinkers-a.dsg", 16068, 56, 34, 30872},
    {"woof14-map07-thinkers-a.dsg", 16072, 56, 34, 30876},
    {"nugget-map07-thinkers-a.dsg", 16116, 56, 34, 32040},
    {"woof15-coop.dsg", 34126, 135, 15, 66415},
    {"woof14-coop.dsg", 34122, 135, 15, 66411},
    {"nugget-coop.dsg", 34222, 135, 15, 69211},
};

TEST(PortThinkers, RealSavesWalkToTheEndOfTheirList) {
    for (const WalkCase& c : Walks) {
        SCOPED_TRACE(c.fixture);
        std::string path = std::string(TALVIRON_FIXTURES) + "/" + c.fixture;
        SaveFile file(path, PosixFileOps(), OpenMode::ReadOnly);
        Savegame save{.file = file};
        DetectLayout(save);
        ASSERT_NE(save.layout->thinkers, nullptr);
        SaveBytes bytes(file, file.Size().value_or(0));
        ThinkerWalk walk = WalkThinkers(bytes, RecordsEnd(save), bytes.Size(), *save.layout->body,
                                        *save.layout->thinkers);
        EXPECT_FALSE(bytes.Failed());
        EXPECT_FALSE(walk.broken) << walk.broken->message;
        EXPECT_EQ(walk.chainStart, c.chainStart);
        EXPECT_EQ(walk.mobjs.size(), c.mobjs);
        EXPECT_EQ(walk.specials, c.specials);
        EXPECT_EQ(walk.listEnd, c.listEnd);
        EXPECT_EQ(std::count_if(walk.mobjs.begin(), walk.mobjs.end(),
                                [&](std::int64_t m) {
                                    return MobjPlayer(bytes, m, *save.layout->body) == 1;
                                }),
                  1);
    }
}

}  // namespace
}  // namespace talviron
