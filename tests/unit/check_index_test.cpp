// --check on the indices a loader looks up unchecked: a real save of each
// family with one index changed, judged against the engine's tables and,
// with the map, its sectors. Offsets are those of the fixtures (the first
// map object is the player's body; the first special is a light's).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "savegame/save_check.hpp"
#include "savegame/savegame.hpp"
#include "support/bytes.hpp"
#include "support/temp_dir.hpp"

namespace talviron {
namespace {

using support::Image;

// The map that sectors and lines are counted against. The whole test depends on it, even the cases
// that leave the map out.
constexpr const char* Freedoom2 = "/usr/share/games/doom/freedoom2.wad";

// One number changed in one fixture, and what the check must then say. The position at serves
// twice: the value is written there, and the finding must give it as its offset.
struct IndexCase {
    const char* what;
    const char* fixture;
    std::int64_t at;
    // 4 or 8 bytes in the cases below. DSDA-Doom's saves need both, as its pointers take 8 and its
    // types and sprites 4.
    int width;
    std::int64_t value;
    // Without the map a sector can only be held against 0: 198 then passes, while -1 is still
    // reported.
    bool withMap;
    std::optional<FindingKind> kind;  // null: nothing said of the index
    const char* message;              // a part of the finding's text
};

// A kind of finding, not to be confused with Severity::Error, which the test uses as well.
constexpr auto Error = FindingKind::Index;
// For tables that a DEHACKED lump can extend: state 1076 is past what Woof! 15 has of its own, yet
// may exist in some game. An index that no lump can supply, such as -1 or 2^32, stays an Error
// even there.
constexpr auto PastOwn = FindingKind::IndexPastBuiltIn;
constexpr std::optional<FindingKind> Nothing = std::nullopt;

// Many cases come in pairs at a limit, the last good value and the first bad one: of 967 states
// 966 passes and 967 does not, of 198 sectors 197 and 198. Targets count from 1, so 104 of 104 is
// good and 105 is not. A frame is judged without its full-bright bit: 0x8000 + 28 counts as 28,
// below 29. Negative values differ by family: player -1 passes in Chocolate Doom's save and is an
// error in Woof!'s.
const IndexCase Cases[] = {
    // DOOM 1.9 as Chocolate Doom loads it: 967 states, 137 types, fixed.
    {"the last state", "chocolate311-map01.dsg", 26280, 4, 966, true, Nothing, ""},
    {"a state past the table", "chocolate311-map01.dsg", 26280, 4, 967, true, Error,
     "the map object at 26180's state is 967 (at 26280), past the game's 967 states"},
    {"a negative type", "chocolate311-map01.dsg", 26268, 4, -1, true, Error,
     "the map object at 26180's type is -1 (at 26268), below 0"},
    {"a type past the table", "chocolate311-map01.dsg", 26268, 4, 137, true, Error,
     "past the game's 137 types of map object"},
    {"a sprite past the table", "chocolate311-map01.dsg", 26216, 4, 138, true, Error,
     "the map object at 26180's sprite is 138 (at 26216), past the game's 138 sprites"},
    {"a frame no sprite has", "chocolate311-map01.dsg", 26220, 4, 29, true, Error,
     "the map object at 26180's frame is 29 (at 26220), past the game's 29 frames a sprite can "
     "have"},
    {"a full-bright frame", "chocolate311-map01.dsg", 26220, 4, 0x8000 + 28, true, Nothing, ""},
    {"DSDA-Doom's thirtieth frame", "dsda029-map01.dsg", 83766, 4, 29, true, Nothing, ""},
    // The second map object's player (the first is the body).
    {"a map object of a fifth player", "chocolate311-map01.dsg", 26468, 4, 5, true, Error,
     "the map object at 26336's player is 5 (at 26468), not one of the game's 4 players"},
    {"a negative player: none", "chocolate311-map01.dsg", 26468, 4, -1, true, Nothing, ""},
    {"a negative player, Woof!", "woof15-map01.dsg", 34180, 4, -1, true, Error,
     "player is -1 (at 34180), not one of the game's 4 players"},
    {"a player DSDA-Doom keeps", "dsda029-map01.dsg", 84367, 8, 8, true, Nothing, ""},
    {"a player past DSDA-Doom's", "dsda029-map01.dsg", 84367, 8, 9, true, Error,
     "player is 9 (at 84367), not one of the game's 8 players"},
    {"the last sector", "chocolate311-map01.dsg", 42416, 4, 197, true, Nothing, ""},
    {"a sector past the map's", "chocolate311-map01.dsg", 42416, 4, 198, true, Error,
     "sector is 198 (at 42416), and MAP01 has 198 sectors"},
    {"a sector past the map's, without the map", "chocolate311-map01.dsg", 42416, 4, 198, false,
     Nothing, ""},
    {"a negative sector, without the map", "chocolate311-map01.dsg", 42416, 4, -1, false, Error,
     "sector is -1 (at 42416), below 0"},
    {"a weapon sprite's state past the table", "chocolate311-map01.dsg", 296, 4, 967, true, Error,
     "player 1's weapon sprite's state is 967 (at 296), past the game's 967 states"},
    {"a player's state none of the three", "chocolate311-map01.dsg", 56, 4, 3, true,
     FindingKind::PlayerState, "player 1's state is 3 (at 56), none of the game's"},
    {"a player's state below 0, DSDA-Doom", "dsda029-map01.dsg", 284, 4, -1, true,
     FindingKind::PlayerState, "player 1's state is -1 (at 284)"},
    {"a weapon sprite's state below 0: none", "chocolate311-map01.dsg", 296, 4, -5, true, Nothing,
     ""},
    // Crispy Doom: 4000 states and 250 types, fixed.
    {"Crispy's last state", "crispy71-map01.dsg", 26280, 4, 3999, true, Nothing, ""},
    {"a state past Crispy's", "crispy71-map01.dsg", 26280, 4, 4000, true, Error,
     "past the game's 4000 states"},
    {"Crispy's last type", "crispy71-map01.dsg", 26268, 4, 249, true, Nothing, ""},
    // Woof! 15: 1076 states and 145 types of its own, more with a DEHACKED lump.
    {"a state past Woof!'s own", "woof15-map01.dsg", 33912, 4, 1076, true, PastOwn,
     "the map object at 33796's state is 1076 (at 33912), past the 1076 states Woof! 15 has of "
     "its own: sound only in a game whose DEHACKED lump adds them"},
    {"a negative state, Woof!", "woof15-map01.dsg", 33912, 4, -1, true, Error, "below 0"},
    {"a type past Woof!'s own", "woof15-map01.dsg", 33900, 4, 145, true, PastOwn,
     "past the 145 types of map object Woof! 15 has"},
    {"a sprite past Woof!'s own", "woof15-map01.dsg", 33844, 4, 245, true, PastOwn,
     "the map object at 33796's sprite is 245 (at 33844), past the 245 sprites Woof! 15 has"},
    {"a negative sprite, DSDA-Doom", "dsda029-map01.dsg", 83762, 4, -1, true, Error,
     "the map object at 83678's sprite is -1 (at 83762), below 0"},
    {"a target past the map objects", "woof15-map01.dsg", 33940, 4, 105, true, Error,
     "the map object at 33796's target is 105 (at 33940), not a map object's number (1 to 104, "
     "or 0 for none)"},
    {"the last map object as a target", "woof15-map01.dsg", 33940, 4, 104, true, Nothing, ""},
    {"a negative tracer", "woof15-map01.dsg", 33968, 4, -1, true, Error, "tracer is -1"},
    {"a sector past the map's, Woof!", "woof15-map01.dsg", 58324, 4, 198, true, Error,
     "sector is 198 (at 58324), and MAP01 has 198 sectors"},
    // MAP07's door (its record at 30172): its line, -1 for none.
    {"no line for a door", "woof15-map07-thinkers-a.dsg", 30224, 4, -1, true, Nothing, ""},
    {"a door's line past the map's", "woof15-map07-thinkers-a.dsg", 30224, 4, 493, true, Error,
     "the door special at 30172's line is 493 (at 30224), and MAP07 has 493 lines"},
    {"a door's line below -1", "woof15-map07-thinkers-a.dsg", 30224, 4, -2, true, Error,
     "line is -2 (at 30224), below 0"},
    {"a weapon sprite's state past Woof!'s own", "woof15-map01.dsg", 404, 4, 1076, true, PastOwn,
     "player 1's weapon sprite's state is 1076 (at 404)"},
    // DSDA-Doom 0.29 and 0.27: pointers copied as 8-byte numbers.
    {"a state past DSDA-Doom's own", "dsda029-map01.dsg", 83854, 8, 1076, true, PastOwn,
     "the map object at 83678's state is 1076 (at 83854)"},
    {"a negative state, DSDA-Doom", "dsda029-map01.dsg", 83854, 8, -1, true, Error, "below 0"},
    {"a state no DEHACKED lump can number", "dsda029-map01.dsg", 83854, 8, std::int64_t{1} << 32,
     true, Error, "is 4294967296 (at 83854), past the game's 1076 states"},
    {"a target past the map objects, DSDA-Doom", "dsda029-map01.dsg", 83886, 8, 105, true, Error,
     "target is 105 (at 83886), not a map object's number (1 to 104"},
    {"a sector past the map's, DSDA-Doom", "dsda029-map01.dsg", 132086, 8, 198, true, Error,
     "sector is 198 (at 132086), and MAP01 has 198 sectors"},
    {"a negative weapon sprite's state, DSDA-Doom", "dsda029-map01.dsg", 628, 8, -1, true, Error,
     "player 1's weapon sprite's state is -1 (at 628), below 0"},
    {"no weapon sprite, DSDA-Doom", "dsda029-map01.dsg", 628, 8, 0, true, Nothing, ""},
    {"a weapon sprite's state, DSDA-Doom 0.27's record", "dsda027-map01.dsg", 732, 8, -1, true,
     Error, "player 1's weapon sprite's state is -1 (at 732)"},
};

bool InCi() {
    const char* ci = std::getenv("CI");
    // getenv gives null for an unset variable, and a string_view must not be made from null, so
    // that test comes first. Only the exact text "true" counts, not "1".
    return ci != nullptr && std::string_view(ci) == "true";
}

// Writes up to 8 bytes of a signed value, where support::PutLE stops at 4 and takes an unsigned
// one. The bytes from at to at + width - 1 must lie inside image, as the indexing here does not
// check.
void Put(Image& image, std::int64_t at, int width, std::int64_t value) {
    // The conversion keeps the two's complement bits, so -1 becomes FF in every byte written, at
    // either width. 967 in 4 bytes becomes C7 03 00 00.
    auto bits = static_cast<std::uint64_t>(value);
    for (int i = 0; i < width; ++i) {
        image[static_cast<std::size_t>(at + i)] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
}

// Each case starts from a fresh copy of its fixture, so the cases do not affect one another and
// their order is free. A bad index must give exactly one index finding, a good one none.
TEST(CheckIndex, EachIndexAgainstItsTableAndTheMap) {
    if (!std::filesystem::exists(Freedoom2)) {
        // A skipped test does not fail a run, so in CI a missing WAD has to be a failure, or these
        // checks could drop out unnoticed. Both macros leave the test at once.
        if (InCi()) FAIL() << Freedoom2 << " is missing in CI (the freedoom package)";
        GTEST_SKIP() << Freedoom2 << " is not installed (the freedoom package)";
    }
    for (const IndexCase& c : Cases) {
        // The expectations below do not stop the loop, so a failure needs the case's name to tell
        // which one it came from.
        SCOPED_TRACE(c.what);
        // Declared before file, so it is destroyed after it: the save is no longer in use when the
        // directory is removed.
        support::TempDir dir;
        std::string path = dir.File("index.dsg");
        Image image = support::ReadFile(std::string(TALVIRON_FIXTURES) + "/" + c.fixture);
        // Only the copy in memory changes; it is then saved under the temporary path, and the
        // fixture stays as it was.
        Put(image, c.at, c.width, c.value);
        support::WriteFile(path, image);
        SaveFile file(path, PosixFileOps(), OpenMode::ReadOnly);
        Savegame save{.file = file};
        DetectLayout(save);
        CheckOptions options;
        // Otherwise the options keep their defaults and name no WAD, which is how a case runs
        // without the map.
        if (c.withMap) options = {.findWads = true, .fileName = path, .wads = {Freedoom2}};
        SaveCheck check = CheckSave(save, options);
        int found = 0;
        for (const CheckProblem& p : check.problems) {
            // These three kinds are the ones that speak of an index. A player's state has its own
            // kind but is held to the same rules below.
            bool index = p.kind == FindingKind::Index || p.kind == FindingKind::IndexPastBuiltIn ||
                         p.kind == FindingKind::PlayerState;
            if (!c.kind) {
                EXPECT_FALSE(index) << p.message;
                // With a good index the check may still remark on other things in the save, as
                // long as none of it is an error.
                EXPECT_NE(p.severity, Severity::Error) << p.message;
                continue;
            }
            if (!index) {
                // Stricter than for a good index: beside the expected finding only notes are
                // allowed, so one bad number must not set off warnings elsewhere.
                EXPECT_EQ(p.severity, Severity::Note) << p.message;
                continue;
            }
            ++found;
            EXPECT_EQ(p.kind, *c.kind) << p.message;
            EXPECT_EQ(p.offset, c.at) << p.message;
            EXPECT_NE(p.message.find(c.message), std::string::npos) << p.message;
        }
        // Catches an index that is missed and also one reported twice. For a good index found
        // stays 0, as the loop moves on before counting, and the expectations inside it do the
        // work.
        EXPECT_EQ(found, c.kind ? 1 : 0);
        // The check names a map exactly when it was given the WAD, which shows that the cases with
        // a map were really judged against one.
        EXPECT_EQ(check.map.empty(), !c.withMap);
    }
}

}  // namespace
}  // namespace talviron
